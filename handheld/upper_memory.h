#pragma once
// Upper memory: the upper 32 MB of the machine (physical 0x2000000 to
// 0x3FFFFFF), where the display's frame buffers lie and the blitter reads
// and writes by physical address, mapped through "/dev/mem" and handed out
// in blocks of whole 1 KB pages, first fit. The two frame buffers and two
// areas the system uses are reserved for good when the window opens.

#include <cstdint>
#include <span>

inline constexpr int32_t kUpperPageCount = 32768;
inline constexpr uint32_t kUpperPageBytes = 1024;

// Loads the memory module the window needs, opens "/dev/mem" and maps the
// window, once; later calls do nothing while it is mapped. False, after a
// message on standard output, when the window cannot be mapped.
bool InitUpperMemory();
// Closes "/dev/mem" and marks the window closed; the page table stays.
void ReleaseUpperMemory();

// ceil(size / 1024) pages aligned to 1 KB (size 0 asks for 2^32 bytes, which
// never fit), or null, after "UpperMalloc out of mem!", when no run of free
// pages is long enough; null without a message while no window is mapped.
void* UpperMalloc(uint32_t size);
// The same, the first size bytes cleared.
void* UpperMallocZeroed(uint32_t size);
// Frees the block whose first page holds the address. Outside the window
// (or with none mapped) a message on standard error, nothing changed.
void UpperFree(void* address);
// Whether blocks of these sizes, asked for one after another, would all be
// had now, the blocks that start at the released addresses counted free (a
// picture rebuilt in place gives its own back first). Changes nothing.
bool UpperWouldFit(std::span<const uint32_t> sizes, std::span<const void* const> released = {});
// The block's size for its first page, 0 for any other page of the window,
// -1 (with a message on standard error) outside it.
int32_t GetUpperSize(const void* address);
// The physical address the blitter takes for an address in the window.
uint32_t GetUpperPhysAddr(const void* address);

// The window (null while none is mapped) and the descriptor of "/dev/mem"
// (-1 while closed), which the screen maps its registers through.
uint8_t* UpperMemoryBase();
int UpperMemoryFile();
// The page table: for a block's first page its length in pages, else 0.
const int32_t* UpperPageTable();
