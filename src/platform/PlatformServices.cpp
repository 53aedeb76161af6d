#include "PlatformServices.h"

namespace sorvane {

namespace {

PlatformServices*& current_instance()
{
    static PlatformServices* instance = nullptr;
    return instance;
}

PlatformServices& native_instance()
{
    // Built on first use and kept for the life of the process.
    static std::unique_ptr<PlatformServices> native = make_native_platform();
    return *native;
}

}  // namespace

PlatformServices& platform_services()
{
    PlatformServices* p = current_instance();
    return p ? *p : native_instance();
}

ScopedPlatformOverride::ScopedPlatformOverride(PlatformServices& replacement)
    : previous_(current_instance())
{
    current_instance() = &replacement;
}

ScopedPlatformOverride::~ScopedPlatformOverride()
{
    current_instance() = previous_;
}

}  // namespace sorvane
