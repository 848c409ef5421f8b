// SPDX-License-Identifier: MIT
#pragma once
// What a change of reading costs Vantic's way at the least: the logger found in the running
// object table, its entry fetched, the frequency read, the band read, the push, the read-back.
// As Vantic does, the references of one binding are let go when the next one replaces them.
#include <windows.h>
#include <oaidl.h>

namespace floor_program {

class LoggerBinding {
 public:
  LoggerBinding() = default;
  ~LoggerBinding();
  LoggerBinding(const LoggerBinding&) = delete;
  LoggerBinding& operator=(const LoggerBinding&) = delete;

  // Binds afresh and reads the frequency and the band, as a program's start-up does, the band
  // into `band`; false when the logger is not running or a call failed.
  bool ReadBand(long* band);
  // Binds afresh and pushes; false when the logger is not running or a call failed.
  bool Push(double khz);

 private:
  bool Bind();
  void Replace(IDispatch* document, IDispatch* entry);

  IDispatch* document_ = nullptr;
  IDispatch* entry_ = nullptr;
  short radio_ = 0;
};

}  // namespace floor_program
