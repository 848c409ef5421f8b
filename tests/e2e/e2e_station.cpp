#include "e2e_station.h"

#include "tools/drive/wine_path.h"

namespace e2e {
namespace {

// One COM apartment for the whole test program, as the programs themselves have. The test reads
// other windows' pixels as they are, so it must not be scaled for dpi itself.
class ComEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    SetProcessDPIAware();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
  void TearDown() override { CoUninitialize(); }
};

const auto* const kComEnvironment = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

}  // namespace

std::wstring StandinExe() { return drive::HostPath(Widen(STANDIN_EXE)); }
std::wstring VanticExe() { return drive::HostPath(Widen(VANTIC_EXE)); }
std::wstring OstrelExe() { return drive::HostPath(Widen(OSTREL_EXE)); }

void StationTest::TearDown() { StopStandin(); }

StandinClient& StationTest::StartStandin(const std::wstring& args) {
  standin = std::make_unique<StandinClient>(StandinExe(), args);
  return *standin;
}

void StationTest::StopStandin() {
  if (standin) standin->Quit();
  standin.reset();
}

std::unique_ptr<Program> StationTest::Start(const std::wstring& exe, const std::wstring& caption) {
  auto program = std::make_unique<Program>(exe, dir.path(), caption);
  EXPECT_TRUE(program->WaitForWindow()) << "no window with the caption " << Narrow(caption);
  return program;
}

std::vector<std::string> StationTest::JournalSince(std::size_t mark) {
  std::vector<std::string> journal = standin->Journal();
  if (mark >= journal.size()) return {};
  return {journal.begin() + static_cast<std::ptrdiff_t>(mark), journal.end()};
}

int StationTest::CountCalls(const std::string& prefix, std::size_t mark) {
  int count = 0;
  for (const std::string& line : JournalSince(mark)) {
    if (line.rfind(prefix, 0) == 0) ++count;
  }
  return count;
}

std::string StationTest::WaitForCall(const std::string& prefix, std::size_t mark, int count,
                                     std::chrono::milliseconds deadline) {
  std::string last;
  WaitUntil(
      [&] {
        int seen = 0;
        for (const std::string& line : JournalSince(mark)) {
          if (line.rfind(prefix, 0) == 0) {
            ++seen;
            last = line;
          }
        }
        return seen >= count;
      },
      deadline);
  return CountCalls(prefix, mark) >= count ? last : "";
}

std::string Dump(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

}  // namespace e2e

namespace e2e {

ScopedUserSetting::ScopedUserSetting(const wchar_t* key, const wchar_t* name,
                                     const std::wstring& text)
    : key_(key), name_(name) {
  Remember();
  RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, text.c_str(),
                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

ScopedUserSetting::ScopedUserSetting(const wchar_t* key, const wchar_t* name, DWORD number)
    : key_(key), name_(name) {
  Remember();
  RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &number, sizeof number);
}

void ScopedUserSetting::Remember() {
  DWORD size = 0;
  existed_ = RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), RRF_RT_ANY, &type_,
                          nullptr, &size) == ERROR_SUCCESS;
  if (!existed_) return;
  old_.resize(size);
  RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type_,
               old_.data(), &size);
}

ScopedUserSetting::~ScopedUserSetting() {
  if (existed_) {
    RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str(), type_, old_.data(),
                    static_cast<DWORD>(old_.size()));
  } else {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.c_str(), name_.c_str());
  }
}

}  // namespace e2e
