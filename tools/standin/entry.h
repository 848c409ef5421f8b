// SPDX-License-Identifier: MIT
#pragma once
// The logger's current-entry object: frequency, band and antenna bearing.
#include <memory>

#include "tools/standin/served_object.h"
#include "tools/standin/station.h"

namespace standin {

class Entry final : public ServedObject {
 public:
  explicit Entry(std::shared_ptr<Station> station);

 protected:
  HRESULT Call(DISPID id, const std::wstring& sent_name, const DispArgs& args, VARIANT* result,
               EXCEPINFO* excep, UINT* arg_err) override;

 private:
  HRESULT Perform(Method method, const DispArgs& args, VARIANT* result, UINT* arg_err);
  HRESULT GetLogFrequency(const DispArgs& args, UINT* arg_err);
  HRESULT SetAntennaAzimuth(const DispArgs& args, UINT* arg_err);
  HRESULT SetLogFrequencyEx(const DispArgs& args, VARIANT* result, UINT* arg_err);

  std::shared_ptr<Station> station_;
};

}  // namespace standin
