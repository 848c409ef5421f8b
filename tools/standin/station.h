// SPDX-License-Identifier: MIT
#pragma once
// What the stand-in logger knows: its radio state, the journal of calls,
// and the behaviour tests have scripted for each logger method.
#include <array>
#include <functional>
#include <map>
#include <string>

#include "tools/standin/journal.h"
#include "tools/standin/methods.h"
#include "tools/standin/served_object.h"
#include "tools/standin/variant_ops.h"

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
// spell, then one call taken, then a new spell. QueryInterface is a logger whose filter turns away
// only the remote QueryInterface (IRemUnknown), as when its dialog opens just as a client that
// has found it asks for its automation interface.
enum class BusyMode { Filter, CallRejected, RetryLater, EveryCall, QueryInterface };

class Station {
 public:
  using Body = std::function<HRESULT(const DispArgs& args, VARIANT* result, UINT* arg_err)>;

  LoggerState state;
  LoggerState initial;  // the state the command line gave, which Reset restores
  Journal journal;
  std::function<void()> on_change;  // after every call, for the window
  std::function<void()> on_quit;
  // The logger methods answer through the system's dispatch over their typed declaration
  // (typed_logger.h): oleaut32 counts and converts the arguments, and the methods write back
  // into what it hands them.
  bool typed = false;

  // Runs one logger method call: delay, the count of arguments the method takes, scripted
  // failure, the body, scripted write-backs, and the journal line.
  HRESULT RunCall(Method method, const std::wstring& sent_name, const DispArgs& args,
                  VARIANT* result, EXCEPINFO* excep, UINT* arg_err, const Body& body);

  // count > 0: that many calls fail; negative: every call; 0: none.
  void SetFailure(Method m, long count) { scripts_[Index(m)].failures = count; }
  void SetDelay(Method m, DWORD ms) { scripts_[Index(m)].delay_ms = ms; }
  // Busy for the next ms milliseconds from now, in the given way; 0 ends a spell.
  void SetBusy(BusyMode mode, DWORD ms);
  // The next call of m, once answered, begins a spell of RPC_E_CALL_REJECTED of ms: a logger that
  // opens a dialog right after it took that call. Once.
  void SetBusyAfter(Method m, DWORD ms) { scripts_[Index(m)].busy_after_ms = ms; }
  // While a filter spell lasts and it covers a call to `iid`: counts the refusal and answers true.
  bool TakeFilterRefusal(const IID& iid);
  // arg_index is 1-based in the client's order; a VT_EMPTY value clears it.
  void SetWriteBack(Method m, long arg_index, const VARIANT& value);
  // A typed method's scripted write-back into its argument arg_index, seen as a by-reference
  // VARIANT (RefView).
  void WriteBackInto(Method m, long arg_index, VARIANT by_reference);

  // Back to the initial state: no scripted behaviour, no busy spell, an empty journal (the
  // journal file keeps its lines) and no calls counted.
  void Reset();

  std::string StateLine() const;
  void Changed() const {
    if (on_change) on_change();
  }

 private:
  struct Script {
    long failures = 0;
    DWORD delay_ms = 0;
    DWORD busy_after_ms = 0;
    std::map<long, Variant> write_backs;
  };
  static size_t Index(Method m) { return static_cast<size_t>(m); }
  bool BusyNow(BusyMode mode) const;
  std::array<Script, kMethodCount> scripts_{};
  BusyMode busy_mode_ = BusyMode::Filter;
  ULONGLONG busy_until_ = 0;  // GetTickCount64 at the end of the spell
  DWORD spell_ms_ = 0;        // EveryCall's spell
};

}  // namespace standin
