#include "standin_client.h"

#include "variant_values.h"

#include <sstream>
#include <stdexcept>
#include <thread>

using Microsoft::WRL::ComPtr;

namespace {

using variant_values::I2;
using variant_values::I4;
using variant_values::R8;
using variant_values::Text;

constexpr wchar_t kProgId[] = L"writelog.document";

std::string Narrow(const wchar_t* text, size_t length) {
    // WideCharToMultiByte fails on a length of 0, so empty text is answered here. The explicit
    // length also keeps null characters inside the text.
    if (length == 0) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::string Narrow(const std::wstring& text) { return Narrow(text.data(), text.size()); }

std::string HexHr(HRESULT hr) {
    std::ostringstream s;
    s << "0x" << std::hex << std::uppercase << static_cast<unsigned long>(hr);
    return s.str();
}

[[noreturn]] void Throw(const std::string& what, HRESULT hr, const std::wstring& description = {}) {
    std::string text = what + " failed: " + HexHr(hr);
    if (!description.empty()) text += " (" + Narrow(description) + ")";
    throw std::runtime_error(text);
}

// Refuses what a short cannot hold instead of letting it wrap: 40000 would otherwise go out as
// -25536.
VARIANT I2Checked(int value) {
    if (value < -32768 || value > 32767)
        throw std::out_of_range("value does not fit VT_I2: " + std::to_string(value));
    return I2(static_cast<short>(value));
}

// Makes a VARIANT with a string or reference of its own, because Call clears the by-value
// arguments after the invoke and the caller's value must survive that.
VARIANT Copy(const VARIANT& value) {
    VARIANT v;
    VariantInit(&v);
    const HRESULT hr = VariantCopy(&v, const_cast<VARIANT*>(&value));
    if (FAILED(hr)) Throw("VariantCopy", hr);
    return v;
}

bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// ctest under Wine hands us Unix paths; Wine's Z: drive is the Unix root.
std::wstring HostPath(const std::wstring& path) {
    // "/opt/x.exe" becomes "Z:/opt/x.exe"; a path that starts with two slashes is a network path
    // and stays as it is.
    if (path.size() > 1 && path[0] == L'/' && path[1] != L'/' && RunningUnderWine())
        return L"Z:" + path;
    return path;
}

}  // namespace

StandinClient::StandinClient(const std::wstring& exePath, const std::wstring& extraArgs,
                             std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    const std::wstring exe = HostPath(exePath);
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!extraArgs.empty()) commandLine += L" " + extraArgs;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process_)) {
        const DWORD err = GetLastError();
        process_ = {};
        throw std::runtime_error("cannot start " + Narrow(exe) + " (error " +
                                 std::to_string(err) + ")");
    }
    try {
        Connect(until);
    } catch (...) {
        doc_.Reset();
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, 5000);
        CloseHandles();
        throw;
    }
}

StandinClient::~StandinClient() {
    // Quit can throw, and an exception that leaves a destructor ends the whole program.
    try {
        Quit();
    } catch (...) {
    }
}

void StandinClient::Connect(std::chrono::steady_clock::time_point until) {
    std::string lastProblem = "no answer";
    for (;;) {
        DWORD exitCode = 0;
        // A zero timeout only asks whether the process has ended. If it has, its exit code is told
        // at once instead of polling until the deadline.
        if (WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process_.hProcess, &exitCode);
            throw std::runtime_error("logger stand-in exited early with code " +
                                     std::to_string(exitCode));
        }
        CLSID clsid{};
        HRESULT hr = CLSIDFromProgID(kProgId, &clsid);
        if (SUCCEEDED(hr)) {
            ComPtr<IUnknown> unknown;
            hr = GetActiveObject(clsid, nullptr, &unknown);
            if (SUCCEEDED(hr)) {
                ComPtr<IDispatch> doc;
                hr = unknown.As(&doc);
                if (SUCCEEDED(hr)) {
                    // Make sure it is our process and not a stand-in left
                    // over from someone else.
                    HRESULT callHr = S_OK;
                    // With callHr given, Call reports a failure instead of throwing, so a failed
                    // call just leads to another round.
                    VARIANT pid = Call(doc.Get(), L"StandinProcessId", {}, &callHr);
                    if (SUCCEEDED(callHr) && V_VT(&pid) == VT_I4 &&
                        static_cast<DWORD>(V_I4(&pid)) == process_.dwProcessId) {
                        doc_ = doc;
                        return;
                    }
                    lastProblem = SUCCEEDED(callHr)
                                      ? "another logger stand-in holds writelog.document"
                                      : "StandinProcessId: " + HexHr(callHr);
                    VariantClear(&pid);
                } else {
                    lastProblem = "no IDispatch: " + HexHr(hr);
                }
            } else {
                lastProblem = "GetActiveObject: " + HexHr(hr);
            }
        } else {
            lastProblem = "CLSIDFromProgID: " + HexHr(hr);
        }
        // Checked after the attempt, so even a zero deadline gets one.
        if (std::chrono::steady_clock::now() >= until)
            throw std::runtime_error("logger stand-in did not come up in time (" + lastProblem +
                                     ")");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

VARIANT StandinClient::Call(IDispatch* target, const std::wstring& name,
                            std::vector<VARIANT> args, HRESULT* outcome,
                            std::wstring* description) {
    VARIANT result;
    VariantInit(&result);
    // With `outcome` the caller gets the HRESULT and, if asked for, the text; without it a failure
    // throws.
    const auto finish = [&](HRESULT hr, const std::wstring& text) {
        if (outcome) {
            *outcome = hr;
            if (description) *description = text;
        } else if (FAILED(hr)) {
            Throw(Narrow(name), hr, text);
        }
    };
    if (!target) {
        finish(E_POINTER, L"no object");
        return result;
    }
    std::wstring nameCopy = name;
    LPOLESTR names[] = {nameCopy.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        finish(hr, L"");
        return result;
    }
    // IDispatch takes its arguments last first: for StandinSet(name, value), rgvarg[0] is the
    // value. These are shallow copies that share their strings with `args`, so only `args` is
    // cleared below; clearing both would free a string twice.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{};
    params.rgvarg = reversed.empty() ? nullptr : reversed.data();
    params.cArgs = static_cast<UINT>(reversed.size());
    EXCEPINFO excep{};
    UINT argErr = 0;
    hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                        &excep, &argErr);
    std::wstring text;
    // A server may leave the details to a callback, which has to run before they are read. The
    // description is copied because its BSTR is freed just below.
    if (hr == DISP_E_EXCEPTION) {
        if (excep.pfnDeferredFillIn) excep.pfnDeferredFillIn(&excep);
        if (excep.bstrDescription) text = excep.bstrDescription;
    }
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);
    // By-reference arguments point at the caller's storage; only the values
    // passed by value belong to us.
    for (auto& v : args)
        if (!(V_VT(&v) & VT_BYREF)) VariantClear(&v);
    // Comes last because it may throw, and the strings and arguments must be freed by then.
    finish(hr, text);
    return result;
}

VARIANT StandinClient::Control(const wchar_t* name, std::vector<VARIANT> args) {
    if (!doc_) {
        for (auto& v : args) VariantClear(&v);
        throw std::runtime_error(Narrow(name) + ": the logger stand-in has quit");
    }
    return Call(doc_.Get(), name, std::move(args));
}

void StandinClient::Set(const std::wstring& name, double value) { Set(name, R8(value)); }
void StandinClient::Set(const std::wstring& name, short value) { Set(name, I2(value)); }
// The C++ type picks the VARIANT kind. A plain int goes out as VT_I2, so Set(L"mode", 3) sends a
// short, while 3L would send VT_I4.
void StandinClient::Set(const std::wstring& name, int value) { Set(name, I2Checked(value)); }
void StandinClient::Set(const std::wstring& name, long value) { Set(name, I4(value)); }

void StandinClient::Set(const std::wstring& name, const std::wstring& value) {
    VARIANT v = Text(value);
    Set(name, v);
    VariantClear(&v);
}

void StandinClient::Set(const std::wstring& name, const wchar_t* value) {
    Set(name, std::wstring(value));
}

void StandinClient::Set(const std::wstring& name, const VARIANT& value) {
    VARIANT r = Control(L"StandinSet", {Text(name), Copy(value)});
    VariantClear(&r);
}

void StandinClient::Fail(const std::wstring& method, long count) {
    VARIANT r = Control(L"StandinFail", {Text(method), I4(count)});
    VariantClear(&r);
}

void StandinClient::Delay(const std::wstring& method, long ms) {
    VARIANT r = Control(L"StandinDelay", {Text(method), I4(ms)});
    VariantClear(&r);
}

void StandinClient::WriteBack(const std::wstring& method, long argIndex, double value) {
    WriteBack(method, argIndex, R8(value));
}

void StandinClient::WriteBack(const std::wstring& method, long argIndex, short value) {
    WriteBack(method, argIndex, I2(value));
}

void StandinClient::WriteBack(const std::wstring& method, long argIndex, int value) {
    WriteBack(method, argIndex, I2Checked(value));
}

void StandinClient::WriteBack(const std::wstring& method, long argIndex, const VARIANT& value) {
    VARIANT r = Control(L"StandinWriteBack", {Text(method), I4(argIndex), Copy(value)});
    VariantClear(&r);
}

void StandinClient::ClearWriteBack(const std::wstring& method, long argIndex) {
    // Clearing is the same StandinWriteBack call with a VT_EMPTY value.
    VARIANT empty;
    VariantInit(&empty);
    WriteBack(method, argIndex, empty);
}

std::vector<std::string> StandinClient::Journal() {
    VARIANT r = Control(L"StandinJournal", {});
    std::string text;
    if (V_VT(&r) == VT_BSTR && V_BSTR(&r)) text = Narrow(V_BSTR(&r), SysStringLen(V_BSTR(&r)));
    VariantClear(&r);
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\nb\n" gives two lines and "a\n\nb" three, the middle one empty; a last line without a
    // newline is kept.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void StandinClient::ClearJournal() {
    VARIANT r = Control(L"StandinClearJournal", {});
    VariantClear(&r);
}

std::string StandinClient::State() {
    VARIANT r = Control(L"StandinState", {});
    std::string text;
    if (V_VT(&r) == VT_BSTR && V_BSTR(&r)) text = Narrow(V_BSTR(&r), SysStringLen(V_BSTR(&r)));
    VariantClear(&r);
    return text;
}

DWORD StandinClient::Quit(std::chrono::milliseconds deadline) {
    // A second call finds no process handle and returns 0.
    if (!process_.hProcess) return 0;
    if (doc_) {
        // The stand-in answers before it closes; if it is already gone the
        // call fails, which is fine here.
        HRESULT ignored = S_OK;
        VARIANT r = Call(doc_.Get(), L"StandinQuit", {}, &ignored);
        VariantClear(&r);
        doc_.Reset();
    }
    // A negative deadline becomes 0; cast straight to DWORD, -1 would be INFINITE and the wait
    // might never end.
    const DWORD ms = static_cast<DWORD>(deadline.count() > 0 ? deadline.count() : 0);
    if (WaitForSingleObject(process_.hProcess, ms) != WAIT_OBJECT_0) {
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, 5000);
    }
    DWORD exitCode = 0;
    // Read before CloseHandles, which gives up the handle it needs.
    GetExitCodeProcess(process_.hProcess, &exitCode);
    CloseHandles();
    return exitCode;
}

void StandinClient::CloseHandles() {
    if (process_.hThread) CloseHandle(process_.hThread);
    if (process_.hProcess) CloseHandle(process_.hProcess);
    // The zeroed handle is what Quit tests first, so the destructor does nothing more after an
    // explicit Quit.
    process_ = {};
}
