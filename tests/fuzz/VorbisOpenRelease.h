// The Ogg fuzz targets' stand-in for libvorbisfile's ov_open_callbacks, so
// that no input leaks through the library and nothing needs suppressing.
//
// libvorbisfile 1.3.7 leaks what it had read of a damaged chain when it
// fails to open it (the headers of the links before and the lists of serial
// numbers it gathered): the open fails, clears the decoder and hands its
// caller nothing to release. libFuzzer's check after each input counts
// every input that leaks, suppressed or not, and after 1,000 of them stops
// checking for the rest of the run. So the stand-in calls the library's own
// open while the sanitizer's allocation hooks note each block allocated and
// not yet freed; when the open fails, the blocks still noted are out of
// everyone's reach, and it frees them. A successful open keeps everything.
// The engine, linked into the target, calls the stand-in; it finds the
// library's function behind it. Without a sanitizer there are no hooks and
// the library's open is called as it is. Include it in one source of a
// target: it defines the function. The targets run one thread, which the
// hooks rely on.
#pragma once

#include <vorbis/vorbisfile.h>

#include <dlfcn.h>

#include <cstddef>
#include <cstdlib>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*))
    __attribute__((weak));

namespace vorbis_open_release {

// Enough for what an open of a fuzz input allocates; an open that allocates
// more is not released (its leak, if any, is then reported).
constexpr size_t kMaxBlocks = 1 << 15;

struct Noted {
    const volatile void* blocks[kMaxBlocks];
    size_t count;
    bool noting;
    bool overflowed;
};

inline Noted& noted()
{
    static Noted n;
    return n;
}

inline void onMalloc(const volatile void* p, size_t)
{
    Noted& n = noted();
    if (!n.noting)
        return;
    if (n.count == kMaxBlocks) {
        n.overflowed = true;
        return;
    }
    n.blocks[n.count++] = p;
}

inline void onFree(const volatile void* p)
{
    Noted& n = noted();
    if (!n.noting)
        return;
    // Blocks are mostly freed soon after they were allocated: from the end.
    for (size_t i = n.count; i-- > 0;) {
        if (n.blocks[i] == p) {
            n.blocks[i] = n.blocks[--n.count];
            return;
        }
    }
}

} // namespace vorbis_open_release

extern "C" int ov_open_callbacks(void* datasource, OggVorbis_File* vf, const char* initial, long ibytes,
                                 ov_callbacks callbacks)
{
    using namespace vorbis_open_release;
    using Open = int (*)(void*, OggVorbis_File*, const char*, long, ov_callbacks);
    static const Open library = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "ov_open_callbacks"));
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks &&
                               __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
    if (!library)
        std::abort();
    Noted& n = noted();
    n.count = 0;
    n.overflowed = false;
    n.noting = hooked;
    const int result = library(datasource, vf, initial, ibytes, callbacks);
    n.noting = false;
    if (result < 0 && !n.overflowed) {
        for (size_t i = 0; i < n.count; ++i)
            std::free(const_cast<void*>(n.blocks[i]));
    }
    n.count = 0;
    return result;
}
