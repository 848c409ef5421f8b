// SPDX-License-Identifier: MIT
#include "platform/written_last.h"

namespace platform {

LiveFile WrittenLast(WriteTime folders_own, WriteTime store_copy) {
  if (!store_copy) return LiveFile::FoldersOwn;
  if (!folders_own || *store_copy > *folders_own) return LiveFile::StoreCopy;
  return LiveFile::FoldersOwn;
}

}  // namespace platform
