// sorvane-cli: the cleaning engine on the command line.
#include "CliApp.h"
#include "PlatformServices.h"
#include "Utf8Arguments.h"

#include <iostream>

int main(int argc, char** argv)
{
    sorvane::Utf8Arguments args(argc, argv);
    sorvane::PlatformServices& platform = sorvane::platform_services();
    platform.use_utf8_console();
    for (const std::string& warning : platform.configuration_warnings())
        std::cerr << "sorvane-cli: " << warning << "\n";
    // Warnings leave the run going; an error ends it here with exit code 2, before any CliApp
    // exists.
    if (const auto error = platform.configuration_error()) {
        std::cerr << "sorvane-cli: " << *error << "\n";
        return 2;
    }
    sorvane::CliApp app(platform, std::cout, std::cerr);
    // The arguments come from args, not from main's own argc and argv, and the app's result
    // becomes the exit code.
    return app.run(args.argc(), args.argv());
}
