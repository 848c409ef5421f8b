// SPDX-License-Identifier: MIT
// What Windows shows of each program: the version in its Properties, its icon, and the manifest
// that names the Windows versions it is made for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_station.h"
#include "platform/win/program_resources.h"

namespace e2e {
namespace {

struct ProgramCase {
  std::wstring (*exe)();
  const wchar_t* name;
  const wchar_t* file;
};

const ProgramCase kPrograms[] = {{VanticExe, L"Vantic", L"vantic.exe"},
                                 {OstrelExe, L"Ostrel", L"ostrel.exe"}};

// One value of the version resource's English string table, or "" when it has none.
std::wstring VersionString(const std::vector<BYTE>& block, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return L"";
  return static_cast<const wchar_t*>(value);
}

std::vector<BYTE> VersionBlock(const std::wstring& exe) {
  DWORD size = GetFileVersionInfoSizeW(exe.c_str(), nullptr);
  std::vector<BYTE> block(size);
  if (size == 0 || !GetFileVersionInfoW(exe.c_str(), 0, size, block.data())) block.clear();
  return block;
}

const void* ResourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size) {
  HRSRC found = FindResourceW(module, name, type);
  if (found == nullptr) return nullptr;
  *size = SizeofResource(module, found);
  return LockResource(LoadResource(module, found));
}

// Explorer's large views take the icon's 256 px frame, which the icon group lists with a width
// byte of 0 and whose image is a PNG.
bool HasPng256Frame(HMODULE module) {
  DWORD size = 0;
  const auto* group =
      static_cast<const BYTE*>(ResourceBytes(module, MAKEINTRESOURCEW(STATION_PROGRAM_ICON),
                                             MAKEINTRESOURCEW(14), &size));  // RT_GROUP_ICON
  if (group == nullptr || size < 6) return false;
  const WORD count = *reinterpret_cast<const WORD*>(group + 4);
  for (WORD i = 0; i < count && 6u + 14u * (i + 1u) <= size; ++i) {
    const BYTE* entry = group + 6 + 14 * i;
    if (entry[0] != 0 || entry[1] != 0) continue;
    const WORD id = *reinterpret_cast<const WORD*>(entry + 12);
    DWORD image_size = 0;
    const auto* image = static_cast<const char*>(
        ResourceBytes(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3), &image_size));  // RT_ICON
    return image != nullptr && image_size > 8 && std::string(image, 8) == "\x89PNG\r\n\x1a\n";
  }
  return false;
}

TEST(ProgramResources, PropertiesShowNameDescriptionAndTheBuildsVersion) {
  // The strings read as the numbers do (1.0.0.62, "-dirty" after uncommitted changes), the
  // commit in a field of its own.
  const std::wstring version = Widen(STATION_VERSION_NUMBER);
  for (const ProgramCase& program : kPrograms) {
    SCOPED_TRACE(Narrow(program.name));
    std::vector<BYTE> block = VersionBlock(program.exe());
    ASSERT_FALSE(block.empty()) << "no version resource";
    EXPECT_EQ(VersionString(block, L"ProductName"), program.name);
    EXPECT_EQ(VersionString(block, L"OriginalFilename"), program.file);
    EXPECT_EQ(VersionString(block, L"FileVersion"), version);
    EXPECT_EQ(VersionString(block, L"ProductVersion"), version);
    EXPECT_EQ(VersionString(block, L"Commit"), Widen(STATION_VERSION_COMMIT));
    EXPECT_EQ(VersionString(block, L"FileDescription").rfind(std::wstring(program.name) + L": ", 0),
              0u);
    // The holder and the terms, as LICENSE gives them.
    EXPECT_EQ(VersionString(block, L"LegalCopyright"),
              L"Copyright (C) 2026 the Vantic and Ostrel developers. MIT License.");
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    // A build of uncommitted changes says so where Windows' tools look, and why.
    EXPECT_EQ((fixed->dwFileFlags & VS_FF_PRIVATEBUILD) != 0, STATION_VERSION_DIRTY == 1);
    EXPECT_EQ(VersionString(block, L"PrivateBuild").empty(), STATION_VERSION_DIRTY == 0);
    // The fourth number tells apart the builds between two tags.
    EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), STATION_VERSION_BUILD);
    EXPECT_EQ(LOWORD(fixed->dwProductVersionLS), STATION_VERSION_BUILD);
  }
}

TEST(ProgramResources, EachProgramHasItsIconAndAManifestNamingItsWindows) {
  for (const ProgramCase& program : kPrograms) {
    SCOPED_TRACE(Narrow(program.name));
    HMODULE module = LoadLibraryExW(program.exe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(LoadImageW(module, MAKEINTRESOURCEW(STATION_PROGRAM_ICON), IMAGE_ICON, 32, 32, 0),
              nullptr)
        << "no 32 x 32 icon";
    EXPECT_TRUE(HasPng256Frame(module)) << "no 256 px frame stored as PNG";
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr) << "no manifest";
    const char* text = static_cast<const char*>(LockResource(LoadResource(module, found)));
    std::string manifest(text, SizeofResource(module, found));
    // Vista's and Windows 10's entries: the oldest and the newest the programs are made for.
    EXPECT_NE(manifest.find("{e2011457-1546-43c5-a5fe-008deee3d3f0}"), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
    EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
    FreeLibrary(module);
  }
}

}  // namespace
}  // namespace e2e
