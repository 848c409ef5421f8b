// The logger's document object, the one clients find in the running object
// table. Besides GetEntry it carries the Standin* control methods tests use
// to script the logger and read back what it received.
#pragma once

#include "dispatch_object.h"
#include "entry.h"
#include "station.h"

#include <memory>

namespace standin {

class Document final : public DispatchObject {
 public:
  explicit Document(std::shared_ptr<Station> station);
  ~Document() override;

  // Cuts every client off from both objects, for shutdown.
  void Disconnect();

 protected:
  HRESULT Call(DISPID id, const std::wstring& sentName, const DispArgs& args, VARIANT* result,
               EXCEPINFO* excep, UINT* argErr) override;

 private:
  HRESULT Control(DISPID id, const DispArgs& args, VARIANT* result, EXCEPINFO* excep, UINT* argErr);

  std::shared_ptr<Station> station_;
  Entry* entry_;  // one per document, owned through its reference count
};

}  // namespace standin
