// Huge pages: anonymous mappings cut to 2 MB alignment and marked
// MADV_HUGEPAGE (a hint: without huge pages they are ordinary pages), and a
// process-wide list of spare pages guarded by a lock, since the import's
// big blocks may be given back on any thread.
#include "platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace {

struct Spares {
    std::mutex lock;
    bool keep = false;
    std::vector<void*> pages;
};

// Never destroyed: pages may be given back while the process ends.
Spares& sparesOf() {
    static Spares& spares = *new Spares;
    return spares;
}

}  // namespace

void* npHugePagesMap(size_t pages) {
    if (pages == 0) return nullptr;
    // One page more than asked, so an aligned start can be cut from it.
    const size_t bytes = pages * kNPhugePageBytes;
    const size_t length = bytes + kNPhugePageBytes;
    void* map = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    char* const start = static_cast<char*>(map);
    char* const aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kNPhugePageBytes - 1) /
                                                  kNPhugePageBytes * kNPhugePageBytes);
    if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
    char* const end = start + length;
    if (end > aligned + bytes) munmap(aligned + bytes, static_cast<size_t>(end - (aligned + bytes)));
    madvise(aligned, bytes, MADV_HUGEPAGE);
    return aligned;
}

void* npHugePageTake() {
    Spares& spares = sparesOf();
    {
        const std::lock_guard<std::mutex> hold(spares.lock);
        if (!spares.pages.empty()) {
            void* page = spares.pages.back();
            spares.pages.pop_back();
            return page;
        }
    }
    return npHugePagesMap(1);
}

void npHugePagesGive(void* start, size_t pages) {
    if (!start || pages == 0) return;
    Spares& spares = sparesOf();
    size_t kept = 0;
    {
        const std::lock_guard<std::mutex> hold(spares.lock);
        if (spares.keep) {
            try {
                // Taken from the back: the lowest page first, as a fresh
                // mapping would come.
                for (; kept < pages; ++kept)
                    spares.pages.push_back(static_cast<char*>(start) + (pages - 1 - kept) * kNPhugePageBytes);
            } catch (const std::bad_alloc&) {
                // The pages not listed are released below.
            }
        }
    }
    if (kept < pages) munmap(start, (pages - kept) * kNPhugePageBytes);
}

void npHugePagesKeepSpares(bool keep) {
    Spares& spares = sparesOf();
    std::vector<void*> release;
    {
        const std::lock_guard<std::mutex> hold(spares.lock);
        spares.keep = keep;
        if (!keep) release.swap(spares.pages);
    }
    for (void* page : release) munmap(page, kNPhugePageBytes);
}

size_t npHugePagesSpareCount() {
    Spares& spares = sparesOf();
    const std::lock_guard<std::mutex> hold(spares.lock);
    return spares.pages.size();
}
