// SPDX-License-Identifier: MIT
#include "platform/virtual_store.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::VirtualizedFolders;
using platform::VirtualStoreFolder;

const std::string kStore = R"(C:\Users\op\AppData\Local\VirtualStore)";

// As a 64-bit Windows names them to a 32-bit program: ProgramFiles is the x86 folder, and the
// 64-bit one is not named.
const VirtualizedFolders kFolders{{R"(C:\Program Files (x86))", R"(C:\Program Files (x86))",
                                   R"(C:\Program Files)", R"(C:\ProgramData)", R"(C:\Windows)"},
                                  "C:",
                                  kStore};

TEST(VirtualStoreTest, FindsTheStoreFolderOfAVirtualizedFolderOnly) {
  struct Case {
    const char* directory;
    std::string store_folder;  // "" for a folder Windows does not virtualize
  };
  const Case cases[] = {
      {R"(C:\Program Files (x86)\Radio)", kStore + R"(\Program Files (x86)\Radio)"},
      {R"(C:\Program Files (x86)\Radio\Logs\Old)",
       kStore + R"(\Program Files (x86)\Radio\Logs\Old)"},
      {R"(C:\Program Files\Radio)", kStore + R"(\Program Files\Radio)"},
      {R"(C:\Program Files)", kStore + R"(\Program Files)"},
      {R"(C:\Windows\System32)", kStore + R"(\Windows\System32)"},
      {R"(C:\ProgramData\Radio)", kStore + R"(\ProgramData\Radio)"},
      {R"(C:\ProgramData)", kStore + R"(\ProgramData)"},
      // Without regard to case, keeping the directory's own spelling.
      {R"(c:\PROGRAM FILES (X86)\radio)", kStore + R"(\PROGRAM FILES (X86)\radio)"},
      {R"(C:\windows)", kStore + R"(\windows)"},
      // Trailing backslashes are no part of the name.
      {R"(C:\Program Files (x86)\Radio\)", kStore + R"(\Program Files (x86)\Radio)"},
      {R"(C:\Program Files\\)", kStore + R"(\Program Files)"},
      // The system drive's root itself, but not the folders under it.
      {R"(C:\)", kStore},
      {R"(c:\)", kStore},
      {R"(C:\Ham\Radio)", ""},
      {R"(C:\Users\op\Radio)", ""},
      // A name that begins like a virtualized folder is another folder.
      {R"(C:\Program Filesx)", ""},
      {R"(C:\Program Files (x86)x\Radio)", ""},
      {R"(C:\WindowsApps\Radio)", ""},
      {R"(C:\ProgramDataOld\Radio)", ""},
      // Other drives and network shares.
      {R"(D:\Program Files\Radio)", ""},
      {R"(D:\)", ""},
      {R"(\\station\share\Program Files\Radio)", ""},
      {R"(\\station\share)", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualStoreFolder(c.directory, kFolders), c.store_folder) << c.directory;
  }
}

TEST(VirtualStoreTest, TakesTheSystemsNamesAsTheyCome) {
  struct Case {
    const char* what;
    VirtualizedFolders folders;
    const char* directory;
    std::string store_folder;
  };
  const Case cases[] = {
      {"trailing backslashes",
       {{R"(C:\Program Files\)", R"(C:\Windows\)"}, R"(C:\)", kStore + "\\"},
       R"(C:\Program Files\Radio)",
       kStore + R"(\Program Files\Radio)"},
      {"the root from a drive with its backslash", {{}, R"(C:\)", kStore}, R"(C:\)", kStore},
      {"a folder the system does not name", {{"", R"(C:\Windows)"}, "", kStore}, R"(C:\Ham)", ""},
      {"no system drive named", {{R"(C:\Windows)"}, "", kStore}, R"(C:\)", ""},
      {"Windows on another drive",
       {{R"(D:\Program Files)", R"(D:\Windows)"},
        "D:",
        R"(D:\Users\op\AppData\Local\VirtualStore)"},
       R"(D:\Program Files\Radio)",
       R"(D:\Users\op\AppData\Local\VirtualStore\Program Files\Radio)"},
      {"Windows on another drive, a folder on C:",
       {{R"(D:\Program Files)", R"(D:\Windows)"}, "D:", kStore},
       R"(C:\Program Files\Radio)",
       ""},
      {"no VirtualStore", {{R"(C:\Program Files)"}, "C:", ""}, R"(C:\Program Files\Radio)", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualStoreFolder(c.directory, c.folders), c.store_folder) << c.what;
  }
}

}  // namespace
