// SPDX-License-Identifier: MIT
#pragma once
// The logger's document object, the one clients find in the running object
// table. Besides GetEntry it carries the Standin* control methods tests use
// to script the logger and read back what it received.
#include <memory>

#include "tools/standin/entry.h"
#include "tools/standin/served_object.h"
#include "tools/standin/station.h"
#include "tools/standin/typed_logger.h"

namespace standin {

class Document final : public ServedObject {
 public:
  explicit Document(std::shared_ptr<Station> station);
  ~Document() override;

  // Cuts every client off from both objects, for shutdown.
  void Disconnect();

 protected:
  HRESULT Call(DISPID id, const std::wstring& sent_name, const DispArgs& args, VARIANT* result,
               EXCEPINFO* excep, UINT* arg_err) override;

 private:
  HRESULT Control(DISPID id, const DispArgs& args, VARIANT* result, EXCEPINFO* excep,
                  UINT* arg_err);

  // GetEntry as oleaut32 calls it when the station is typed.
  class Typed final : public TypedDocument {
   public:
    explicit Typed(Document& owner) : owner_(owner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return owner_.AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return owner_.Release(); }
    IDispatch* STDMETHODCALLTYPE GetEntry(VARIANT* selector) override;

   private:
    Document& owner_;
  };

  std::shared_ptr<Station> station_;
  Entry* entry_;  // one per document, owned through its reference count
  Typed typed_methods_{*this};
};

}  // namespace standin
