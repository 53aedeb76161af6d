#pragma once

#include "GuiModuleApi.h"

#include <string>

namespace sorvane {

// The GUI module (libsorvane_gui.so / sorvane_gui.dll) loaded from a folder at
// run time. A module that cannot be loaded, or lacks its entry points, is
// reported as unavailable together with the loader's message.
class GuiModule {
public:
    GuiModule() = default;
    ~GuiModule();
    GuiModule(const GuiModule&) = delete;
    GuiModule& operator=(const GuiModule&) = delete;

    // The module's file name on this system.
    static std::string file_name();

    // Loads `folder`/file_name(). Returns false and sets error() on failure.
    bool load(const std::string& folder);
    bool loaded() const { return start_ != nullptr; }
    const std::string& error() const { return error_; }

    std::string qt_version() const;
    int start(int* argc, char** argv, SorvaneGuiFailure* failure) const;

private:
    void* handle_ = nullptr;
    SorvaneGuiQtVersionFn qt_version_ = nullptr;
    SorvaneGuiStartFn start_ = nullptr;
    std::string error_;
};

}  // namespace sorvane
