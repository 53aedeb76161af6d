// What the Windows executables carry for the system: the manifest (never
// asks for elevation, per-monitor DPI aware, made for Windows 10/11), the
// product icon and a version resource with the project's version.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <windows.h>

namespace {

// One executable under test: the name is the expected file name without ".exe", and the path is
// where the build put it.
struct Program {
    const char* name;
    const char* path;
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter; without it a failure would show the struct's raw bytes.
void PrintTo(const Program& program, std::ostream* out)
{
    *out << program.name;
}

const Program kPrograms[] = {{"sorvane", SORVANE_LAUNCHER_PATH}, {"sorvane-cli", SORVANE_CLI_PATH}};

// Expects null-terminated UTF-8. The length -1 makes the count include the terminator, so
// "sorvane" yields 8 characters, and the last one is cut off to leave 7.
std::wstring wide(const char* text)
{
    std::wstring out(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), static_cast<int>(out.size()));
    out.resize(out.size() - 1);
    return out;
}

// The program's file loaded as data: its resources, none of its code.
class ResourceFile {
public:
    // A failed load leaves module_ null, so a test has to check loaded() before it asks for
    // resources.
    explicit ResourceFile(const char* path)
        : module_(LoadLibraryExW(wide(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }
    ~ResourceFile()
    {
        if (module_)
            FreeLibrary(module_);
    }
    // A copy would hold the same handle, and the second destructor would free it again.
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    bool loaded() const { return module_ != nullptr; }

    // Takes the type first, while FindResourceW wants the name first. A resource that is absent or
    // cannot be loaded comes back as an empty string.
    std::string resource(LPCWSTR type, LPCWSTR name) const
    {
        HRSRC found = FindResourceW(module_, name, type);
        if (!found)
            return {};
        HGLOBAL data = LoadResource(module_, found);
        const char* bytes = data ? static_cast<const char*>(LockResource(data)) : nullptr;
        // Resource bytes carry no terminator, so the length comes from SizeofResource. The copy
        // stays valid after the module is freed.
        return bytes ? std::string(bytes, SizeofResource(module_, found)) : std::string();
    }

private:
    HMODULE module_;
};

class ExecutableResources : public ::testing::TestWithParam<Program> {};

}  // namespace

TEST_P(ExecutableResources, ManifestAsksForNoElevationAndIsPerMonitorAware)
{
    const ResourceFile file(GetParam().path);
    ASSERT_TRUE(file.loaded());
    const std::string manifest = file.resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    // This is a plain text search, so the manifest must keep this attribute order and spacing.
    EXPECT_NE(manifest.find(R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"), std::string::npos);
    EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitor</dpiAwareness>"), std::string::npos);
    // Windows 10 and 11 share this identifier.
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
}

TEST_P(ExecutableResources, CarriesTheIconAndTheProjectVersion)
{
    const ResourceFile file(GetParam().path);
    ASSERT_TRUE(file.loaded());
    EXPECT_FALSE(file.resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1)).empty()) << "no icon";

    const std::wstring path = wide(GetParam().path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version resource";
    // Must outlive `fixed` and `text` below: VerQueryValueW returns pointers into this buffer, not
    // copies.
    std::string info(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size));
    // Two 16-bit numbers share each DWORD: version 1.2.3 has 0x00010002 in the MS half and 3 in
    // the high word of the LS half.
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), SORVANE_VERSION_MAJOR);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), SORVANE_VERSION_MINOR);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), SORVANE_VERSION_PATCH);

    wchar_t* text = nullptr;
    UINT length = 0;
    // The block name joins the language id and the code page in hex, so strings stored under
    // another pair are not found.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\080404b0\\OriginalFilename",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(std::wstring(text), wide(GetParam().name) + L".exe");
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\080404b0\\CompanyName",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(std::wstring(text), L"NIMBRA\u5de5\u4f5c\u5ba4");  // NIMBRA工作室
}

INSTANTIATE_TEST_SUITE_P(Programs, ExecutableResources, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             // Test names may not contain a hyphen, so "sorvane-cli" cannot serve
                             // as the suffix itself.
                             return std::string(info.param.name) == "sorvane" ? "Launcher" : "Cli";
                         });
