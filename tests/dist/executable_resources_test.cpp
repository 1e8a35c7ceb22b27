// SPDX-License-Identifier: MIT
// The resources of the seven built executables, read back as Windows reads them: the version
// record in Brazilian Portuguese, the manifest and the program's icon.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Opens each built executable as data and compares its embedded resources with a table of
// expectations, one row per program. The three parameterised tests run once per row and load the
// module afresh, so they share nothing but the table. Manifest and icon checks read raw resource
// bytes through ResourceText, while the version check reads the record by file path and looks its
// strings up with VersionString. A missing resource comes back from the helpers as an empty
// result, which the tests then compare or assert on.
struct Executable {
  const char* name;
  const wchar_t* path;
  const wchar_t* fileDescription;
  // True expects the full set of icon sizes and the IDI_ICON1 group; false expects neither, so a
  // stray icon fails too.
  bool icon;
};

const Executable kExecutables[] = {
    {"utilbd", UTILBD_PATH, L"Utilitário de banco de dados - MSDE", true},
    {"utilbd-config", UTILBD_CONFIG_PATH, L"Grava as senhas e o servidor do utilbd", false},
    {"utilbd-osql", UTILBD_OSQL_PATH,
     L"Cliente de linha de comando do servidor local de substituição", false},
    {"utilbd-cmd", UTILBD_CMD_PATH,
     L"Executa os scripts .bat do utilbd no servidor local de substituição", false},
    {"utilbd-console", UTILBD_CONSOLE_PATH, L"Utilitário de banco de dados - MSDE", true},
    {"utilbd-server", UTILBD_SERVER_PATH,
     L"Servidor local de substituição pela rede (TDS, no loopback)", false},
    {"utilbd-backup", UTILBD_BACKUP_PATH, L"Backups verificados e agendados do utilbd", false},
};

constexpr WORD kBrazilianPortuguese = 0x0416;
// In hexadecimal this is 04E4, the second half of the string block's name in VersionString.
constexpr WORD kWindows1252 = 1252;

struct ModuleDeleter {
  void operator()(HMODULE module) const { ::FreeLibrary(module); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleDeleter>;

// Mapping the file as data runs none of its code and resolves no imports. A failed load gives a
// null Module, so callers assert on it before use.
Module LoadResources(const wchar_t* path) {
  return Module(
      ::LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

// The languages a resource is filed under.
std::set<WORD> LanguagesOf(HMODULE module, LPCWSTR type, LPCWSTR name) {
  std::set<WORD> languages;
  ::EnumResourceLanguagesW(
      module, type, name,
      [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) -> BOOL {
        // A lambda passed as a Windows callback cannot capture, so the set's address travels
        // through the LONG_PTR argument.
        reinterpret_cast<std::set<WORD>*>(found)->insert(language);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&languages));
  return languages;
}

std::string ResourceText(HMODULE module, LPCWSTR type, LPCWSTR name) {
  HRSRC resource = ::FindResourceW(module, name, type);
  if (resource == nullptr) return {};
  // The locked bytes belong to the module, so they are copied into a string that stays valid after
  // the module is freed.
  const auto* data = static_cast<const char*>(::LockResource(::LoadResource(module, resource)));
  return std::string(data, ::SizeofResource(module, resource));
}

std::vector<BYTE> VersionRecord(const wchar_t* path) {
  DWORD ignored = 0;
  // The size is 0 when the file has no version record, and the empty vector then stands for
  // failure.
  std::vector<BYTE> record(::GetFileVersionInfoSizeW(path, &ignored));
  if (record.empty() ||
      !::GetFileVersionInfoW(path, 0, static_cast<DWORD>(record.size()), record.data())) {
    return {};
  }
  return record;
}

std::wstring VersionString(std::vector<BYTE>& record, const std::wstring& key) {
  void* value = nullptr;
  UINT length = 0;
  // The block is named by language and code page in hexadecimal: 0416 followed by 04E4. A record
  // filed under another pair yields an empty string.
  const std::wstring query = L"\\StringFileInfo\\041604E4\\" + key;
  if (!::VerQueryValueW(record.data(), query.c_str(), &value, &length) || length == 0) return {};
  // For strings the length counts characters including the closing null, which is dropped: "1.2"
  // is reported as 4 and gives 3 characters.
  return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

class ExecutableResources : public testing::TestWithParam<Executable> {};

TEST_P(ExecutableResources, TheVersionRecordIsInBrazilianPortuguese) {
  const Executable& executable = GetParam();
  const Module module = LoadResources(executable.path);
  ASSERT_NE(module, nullptr) << executable.name;
  EXPECT_EQ(LanguagesOf(module.get(), RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO)),
            std::set<WORD>{kBrazilianPortuguese});

  std::vector<BYTE> record = VersionRecord(executable.path);
  ASSERT_FALSE(record.empty());
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation", &value, &length));
  // Here the length is in bytes: 4 means exactly one language and code page pair, so both reads
  // below stay inside the value.
  ASSERT_EQ(length, 2 * sizeof(WORD));
  EXPECT_EQ(static_cast<const WORD*>(value)[0], kBrazilianPortuguese);
  EXPECT_EQ(static_cast<const WORD*>(value)[1], kWindows1252);

  ASSERT_TRUE(::VerQueryValueW(record.data(), L"\\", &value, &length));
  // The pointer leads into the record's own buffer, so the vector must outlive it.
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  // The project's version, as the build passes it.
  const DWORD versionMs = MAKELONG(UTILBD_VERSION_MINOR, UTILBD_VERSION_MAJOR);
  const DWORD versionLs = MAKELONG(UTILBD_VERSION_TWEAK, UTILBD_VERSION_PATCH);
  EXPECT_EQ(fixed->dwFileVersionMS, versionMs);
  EXPECT_EQ(fixed->dwFileVersionLS, versionLs);
  EXPECT_EQ(fixed->dwProductVersionMS, versionMs);
  EXPECT_EQ(VersionString(record, L"FileVersion"), UTILBD_VERSION);
  EXPECT_EQ(VersionString(record, L"ProductVersion"), UTILBD_VERSION);
  EXPECT_EQ(VersionString(record, L"FileDescription"), executable.fileDescription);
  EXPECT_EQ(VersionString(record, L"Comments"), executable.fileDescription);
  EXPECT_EQ(VersionString(record, L"CompanyName"), L"The utilbd developers");
  EXPECT_EQ(VersionString(record, L"LegalCopyright"),
            L"Copyright (c) 2026 The utilbd developers. Licença MIT.");
}

TEST_P(ExecutableResources, TheManifestRunsAsInvokerOnWindows7To11AwareOfDpiWithCommonControls6) {
  const Module module = LoadResources(GetParam().path);
  ASSERT_NE(module, nullptr);
  const std::string manifest =
      ResourceText(module.get(), RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID);
  ASSERT_FALSE(manifest.empty()) << GetParam().name << " has no manifest";
  for (const char* entry :
       {"level=\"asInvoker\"", ">PerMonitorV2, PerMonitor</dpiAwareness>", ">true/pm</dpiAware>",
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        // Windows 7, 8, 8.1, and 10 and 11.
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
    // The search is for literal text, so a change of quoting or spacing in the manifest fails as
    // well. An EXPECT lets one run report each missing entry.
    EXPECT_NE(manifest.find(entry), std::string::npos) << entry;
  }
}

#pragma pack(push, 2)
// Packed to 2 bytes, an entry takes 14 bytes as stored in the resource. Default alignment would
// pad it to 16 and misread each entry after the first.
struct IconDirectoryEntry {
  BYTE width;
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bitsPerPixel;
  DWORD bytes;
  WORD id;
};
struct IconDirectory {
  WORD reserved;
  WORD type;
  WORD count;
  // Stands for the first of `count` entries, which follow one another from offset 6.
  IconDirectoryEntry entries[1];
};
#pragma pack(pop)

// The first icon group is the one the shell shows for the file. A group's name, unlike its
// number, lasts only as long as the enumeration's call: it is copied.
std::set<int> IconSizes(HMODULE module) {
  struct Name {
    bool found = false;
    LPWSTR number = nullptr;
    std::wstring text;
  } first;
  ::EnumResourceNamesW(
      module, RT_GROUP_ICON,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
        auto& copy = *reinterpret_cast<Name*>(found);
        copy.found = true;
        // A numbered name is the number itself carried in the pointer, so it can be kept without
        // copying any text.
        if (IS_INTRESOURCE(name)) {
          copy.number = name;
        } else {
          copy.text = name;
        }
        // Stops the enumeration at the first group. The call then reports failure even though a
        // name was found, which is why `found` carries the outcome.
        return FALSE;
      },
      reinterpret_cast<LONG_PTR>(&first));
  std::set<int> sizes;
  if (!first.found) return sizes;
  const std::string group =
      ResourceText(module, RT_GROUP_ICON, first.number ? first.number : first.text.c_str());
  const auto* directory = reinterpret_cast<const IconDirectory*>(group.data());
  for (WORD i = 0; i < directory->count; ++i) {
    const IconDirectoryEntry& entry = directory->entries[i];
    // The icon itself must be there too; 0 stands for 256.
    if (::FindResourceW(module, MAKEINTRESOURCEW(entry.id), RT_ICON) != nullptr) {
      // A set keeps one entry per width, so a 32-pixel image stored at two colour depths counts
      // once.
      sizes.insert(entry.width == 0 ? 256 : entry.width);
    }
  }
  return sizes;
}

TEST_P(ExecutableResources, TheProgramAndItsConsoleEntryCarryTheIconAtEverySize) {
  const Module module = LoadResources(GetParam().path);
  ASSERT_NE(module, nullptr);
  const std::set<int> expected =
      GetParam().icon ? std::set<int>{16, 24, 32, 48, 64, 128, 256} : std::set<int>{};
  // Comparing whole sets catches an unexpected extra size as well as a missing one.
  EXPECT_EQ(IconSizes(module.get()), expected);
  // The name Qt looks for when it registers its window class: every window of the program, its
  // dialogs too, shows the icon from the moment it appears.
  EXPECT_EQ(::FindResourceW(module.get(), L"IDI_ICON1", RT_GROUP_ICON) != nullptr, GetParam().icon);
}

INSTANTIATE_TEST_SUITE_P(Executables, ExecutableResources, testing::ValuesIn(kExecutables),
                         [](const testing::TestParamInfo<Executable>& test) {
                           std::string name = test.param.name;
                           for (char& c : name) {
                             // GoogleTest does not accept hyphens in parameter names, so
                             // "utilbd-config" becomes "utilbd_config".
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
