// sorvane: the console launcher. It prints its report and hands over to the
// GUI module that lies beside it.
#include "Launcher.h"
#include "Utf8Arguments.h"

#include <iostream>

int main(int argc, char** argv)
{
    static sorvane::Utf8Arguments args(argc, argv);  // must outlive the application object
    static int app_argc = args.argc();
    sorvane::PlatformServices& platform = sorvane::platform_services();
    const auto folder = platform.executable_directory();
    sorvane::Launcher launcher(platform, folder ? *folder : std::string("."), std::cout, std::cerr, std::cin);
    return launcher.run(&app_argc, args.argv());
}
