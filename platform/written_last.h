// SPDX-License-Identifier: MIT
#pragma once
// Which of a virtualized folder's two ft1000file the live one is: the folder's own or the user's
// VirtualStore copy (platform/virtual_store.h). A copy outlives the writer's virtualization: the
// writer run as administrator, updated, or given a manifest writes the folder's own file from then
// on, and the copy left behind is a dead file. So the live one is the one written last.
#include <cstdint>
#include <optional>

namespace platform {

// A file's last-write time as Windows keeps it (100 ns since 1601); nothing when there is no such
// file.
using WriteTime = std::optional<std::uint64_t>;

enum class LiveFile { FoldersOwn, StoreCopy };

// The copy only when it is there and was written after the folder's own file, or the folder has
// none. On equal times the folder's own: it is the file every other reader of the folder sees (a
// 64-bit program, one with a manifest, one run as administrator), so on a tie the station reads
// what they read. With neither file, the folder's own, whose absence the reader already handles.
LiveFile WrittenLast(WriteTime folders_own, WriteTime store_copy);

}  // namespace platform
