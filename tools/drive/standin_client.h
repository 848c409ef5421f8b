// SPDX-License-Identifier: MIT
#pragma once
// The driver's handle on the logger stand-in (tools/standin): starts logger_standin.exe, finds
// its document object through the running object table, and wraps the Standin* control methods.
//
// The calling thread must have initialised COM. Every failure throws std::runtime_error with the
// HRESULT and, where the stand-in gave one, its description.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <chrono>
#include <string>
#include <vector>

#include "tools/drive/wait_until.h"

namespace drive {

// How the stand-in plays a logger with a dialog open: its message filter rejects every incoming
// call, or its logger methods answer RPC_E_CALL_REJECTED or RPC_E_SERVERCALL_RETRYLATER; or, as
// EveryCall, they answer RPC_E_CALL_REJECTED for the spell after each call they take; or, as
// QueryInterface, its message filter rejects only a client's remote QueryInterface.
enum class BusyWay { Filter, CallRejected, RetryLater, EveryCall, QueryInterface };
const wchar_t* BusyWayName(BusyWay way);

class StandinClient {
 public:
  // Starts the stand-in with extra_args appended to its command line (for example
  // L"--band 7 --rx 14074") and waits until its document object is in the running object table.
  // A Unix path is taken as Wine sees it.
  explicit StandinClient(const std::wstring& exe_path, const std::wstring& extra_args = L"",
                         std::chrono::milliseconds deadline = kPatience);
  ~StandinClient();  // quits the stand-in if Quit() was not called
  StandinClient(const StandinClient&) = delete;
  StandinClient& operator=(const StandinClient&) = delete;

  // StandinSet: "mode", "rx", "tx", "split" are converted to the state's type; "band" and
  // "bearing" keep the VARIANT type given here (short -> VT_I2, long -> VT_I4, double -> VT_R8,
  // string -> VT_BSTR), so that a driver controls exactly what getband and getantennaazimuth
  // answer. An int is sent as VT_I2 and must fit a short.
  void Set(const std::wstring& name, double value);
  void Set(const std::wstring& name, short value);
  void Set(const std::wstring& name, int value);
  void Set(const std::wstring& name, long value);
  void Set(const std::wstring& name, const std::wstring& value);
  void Set(const std::wstring& name, const wchar_t* value);
  void Set(const std::wstring& name, const VARIANT& value);

  // The next `count` calls of method fail (-1: all until Fail(method, 0)).
  void Fail(const std::wstring& method, long count);
  // Every later call of method waits ms first; 0 clears.
  void Delay(const std::wstring& method, long ms);
  // The stand-in turns calls away as busy for `spell` from now (0 ends a spell). A refused call
  // is neither run nor journaled. While a filter spell lasts, the control methods here are
  // turned away too: each waits for the spell to end.
  void Busy(BusyWay way, std::chrono::milliseconds spell);
  // Once the next call of method is answered, the stand-in turns calls away with
  // RPC_E_CALL_REJECTED for `spell` (as Busy does): a logger whose dialog opens right after it.
  void BusyAfter(const std::wstring& method, std::chrono::milliseconds spell);
  // How many calls the stand-in turned away as busy since it started.
  long Refusals();
  // Every later call of method stores value into its by-reference argument arg_index (1-based).
  // An int is sent as VT_I2. ClearWriteBack undoes it.
  void WriteBack(const std::wstring& method, long arg_index, double value);
  void WriteBack(const std::wstring& method, long arg_index, short value);
  void WriteBack(const std::wstring& method, long arg_index, int value);
  void WriteBack(const std::wstring& method, long arg_index, const VARIANT& value);
  void ClearWriteBack(const std::wstring& method, long arg_index);

  // One entry per logger call received, e.g. "GetEntry(I2 byref 1) -> DISPATCH" (UTF-8).
  std::vector<std::string> Journal();
  void ClearJournal();
  // Back to the state its command line gave: no scripts, no busy spell, an empty journal (the
  // journal file keeps its lines) and no calls counted; the objects handed out stay valid.
  void Reset();
  // "mode=0 rx=14074 tx=14074 split=0 band=6 bearing=0 azimuth=0 pushed=0 calls=3"
  std::string State();

  // Asks the stand-in to quit and waits for the process to end; after the deadline it is
  // terminated. Returns the exit code. Safe to call twice.
  DWORD Quit(std::chrono::milliseconds deadline = kPatience);

  // The stand-in's document object, for calling it directly.
  IDispatch* Document() const { return document_.Get(); }
  DWORD ProcessId() const { return process_.dwProcessId; }

  // Calls a method of any dispatch object by name. args are in the caller's order; by-reference
  // VARIANTs work as with any COM client. The values passed by value are the call's: it clears
  // them however it ends. Without `outcome` a failure throws.
  static VARIANT Call(IDispatch* target, const std::wstring& name, std::vector<VARIANT> args = {},
                      HRESULT* outcome = nullptr, std::wstring* description = nullptr);

 private:
  VARIANT Control(const wchar_t* name, std::vector<VARIANT> args);
  void Connect(std::chrono::steady_clock::time_point until);
  void CloseHandles();

  Microsoft::WRL::ComPtr<IDispatch> document_;
  PROCESS_INFORMATION process_{};
};

}  // namespace drive
