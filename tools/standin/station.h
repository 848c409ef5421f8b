// What the stand-in logger knows: its radio state, the journal of calls,
// and the behaviour tests have scripted for each logger method.
#pragma once

#include "dispatch_object.h"
#include "journal.h"
#include "methods.h"
#include "variant_ops.h"

#include <array>
#include <functional>
#include <map>
#include <string>

namespace standin {

struct LoggerState {
  short mode = 0;
  double rx = 0;
  double tx = 0;
  short split = 0;
  Variant band = Variant::I2(6);     // answered as is by getband
  Variant bearing = Variant::I2(0);  // answered as is by getantennaazimuth
  double azimuth = 0;                // last SetAntennaAzimuth
  double pushed = 0;                 // last SetLogFrequencyEx
  long calls = 0;                    // journaled calls
  long refusals = 0;                 // calls turned away as busy, never run nor journaled
};

// How the stand-in is busy, as a logger with a dialog open is: its message filter rejects every
// incoming call, or its logger methods answer one of the two busy codes from Invoke. EveryCall
// is a logger whose dialog opens again after each call it answers: RPC_E_CALL_REJECTED for the
// spell, then one call taken, then a new spell.
enum class BusyMode { Filter, CallRejected, RetryLater, EveryCall };

class Station {
 public:
  using Body = std::function<HRESULT(const DispArgs& args, VARIANT* result, UINT* argErr)>;

  LoggerState state;
  Journal journal;
  std::function<void()> onChange;  // after every call, for the window
  std::function<void()> onQuit;

  // Runs one logger method call: delay, the count of arguments the method takes, scripted
  // failure, the body, scripted write-backs, and the journal line.
  HRESULT RunCall(Method method, const std::wstring& sentName, const DispArgs& args,
                  VARIANT* result, EXCEPINFO* excep, UINT* argErr, const Body& body);

  // count > 0: that many calls fail; negative: every call; 0: none.
  void SetFailure(Method m, long count) { scripts_[Index(m)].failures = count; }
  void SetDelay(Method m, DWORD ms) { scripts_[Index(m)].delayMs = ms; }
  // Busy for the next ms milliseconds from now, in the given way; 0 ends a spell.
  void SetBusy(BusyMode mode, DWORD ms);
  // While a filter spell lasts: counts the refusal and answers true.
  bool TakeFilterRefusal();
  // argIndex is 1-based in the client's order; a VT_EMPTY value clears it.
  void SetWriteBack(Method m, long argIndex, const VARIANT& value);

  std::string StateLine() const;
  void Changed() const {
    if (onChange) onChange();
  }

 private:
  struct Script {
    long failures = 0;
    DWORD delayMs = 0;
    std::map<long, Variant> writeBacks;
  };
  static size_t Index(Method m) { return static_cast<size_t>(m); }
  bool BusyNow(BusyMode mode) const;
  std::array<Script, kMethodCount> scripts_{};
  BusyMode busyMode_ = BusyMode::Filter;
  ULONGLONG busyUntil_ = 0;  // GetTickCount64 at the end of the spell
  DWORD spellMs_ = 0;        // EveryCall's spell
};

}  // namespace standin
