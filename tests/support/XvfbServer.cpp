// The tests' virtual X server.
#include "tests/support/XvfbServer.h"

#include "tests/support/RunningProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/XErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Scales a masked channel to 8 bits.
uint32_t channel8(unsigned long pixel, unsigned long mask)
{
    // A zero mask has no channel and gives 0.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1ul) == 0)
        ++shift;
    int bits = 0;
    while (((mask >> (shift + bits)) & 1ul) != 0)
        ++bits;
    const uint32_t v = static_cast<uint32_t>((pixel & mask) >> shift);
    // E.g. the red mask 0xf800 of a 16-bit pixel gives shift 11 and bits 5, so pixel 0xffff yields
    // 31, then 31 << 3 = 248. A 10-bit channel is shifted right by 2 instead.
    return bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
}

} // namespace

XvfbServer::XvfbServer() : m_pid(-1), m_display() {}

XvfbServer::~XvfbServer()
{
    stop();
}

bool XvfbServer::s_isInstalled()
{
    const char* path = std::getenv("PATH");
    // With PATH unset, the two usual binary folders are searched.
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The condition start <= size lets the entry after the final colon be checked. Empty entries
    // are skipped rather than taken as the current directory.
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/Xvfb").c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

const char* XvfbServer::s_clientLeakSuppressions()
{
    // One suppression per line, in LeakSanitizer's format, for leaks reported inside the X and
    // Mesa client libraries. It is a string literal, so the pointer stays valid for the whole run.
    return "leak:libX11.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libgallium\n";
}

bool XvfbServer::start(const char* screen, int timeoutSeconds)
{
    // A server already running is stopped first, so each start gives a fresh display.
    stop();
    const double deadline = monotonicSeconds() + timeoutSeconds;
    // Spread parallel test processes over different numbers.
    int number = 100 + static_cast<int>(getpid() % 400);
    for (int attempt = 0; attempt < 40 && monotonicSeconds() < deadline; ++attempt, ++number) {
        // A lock file or a socket in /tmp means another server holds, or held, that number, so it
        // is passed over.
        if (fileExists("/tmp/.X" + std::to_string(number) + "-lock") ||
            fileExists("/tmp/.X11-unix/X" + std::to_string(number)))
            continue;
        // The remaining whole seconds plus one, so a fraction of a second still left gives the
        // attempt some time.
        const int left = static_cast<int>(deadline - monotonicSeconds()) + 1;
        const int r = m_tryStart(number, screen, left);
        // 1 means the server is up. 0 means it exited, most likely over a taken number, so the
        // next one is tried. -1 is a failure or timeout that ends the search.
        if (r == 1)
            return true;
        if (r < 0)
            return false;
    }
    return false;
}

int XvfbServer::m_tryStart(int number, const char* screen, int timeoutSeconds)
{
    int fds[2];
    // The write end stays open across exec, so Xvfb can write its display number to it through
    // -displayfd.
    if (pipe(fds) != 0)
        return -1;
    const std::string display = ":" + std::to_string(number);
    const std::string fd = std::to_string(fds[1]);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        // Told to end, not killed, so that it leaves no socket or lock
        // file in /tmp behind.
        endWithParent(parent, SIGTERM);
        // The child closes the read end, which it doesn't use.
        close(fds[0]);
        // Xvfb's output goes to /dev/null; if that can't be opened, the child keeps the test's
        // streams.
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        // The server writes its display number to the pipe once it takes
        // clients. Without -noreset it would reset whenever its last client
        // leaves, refusing connections meanwhile (SDL connects twice).
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset", "-displayfd",
               fd.c_str(), static_cast<char*>(nullptr));
        // Reached only when execlp finds no Xvfb on PATH or fails to run it.
        _exit(127);
    }
    // The parent closes its write end, so when the server exits no writer is left and read returns
    // 0, which marks the attempt as ended.
    close(fds[1]);

    std::string got;
    const double deadline = monotonicSeconds() + timeoutSeconds;
    bool up = false;
    bool ended = false;
    while (!up && !ended) {
        // The time left in milliseconds: e.g. 2.5 s left gives 2500. At zero or below, the wait
        // gives up as a timeout.
        const int ms = static_cast<int>((deadline - monotonicSeconds()) * 1000);
        if (ms <= 0)
            break;
        pollfd p = {fds[0], POLLIN, 0};
        // A poll timeout or interruption loops back; the recomputed time then ends the loop once
        // the deadline has passed.
        if (poll(&p, 1, ms) <= 0)
            continue;
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof(buf));
        if (n <= 0) {
            ended = true; // the server went away: most likely the number was taken
        } else {
            got.append(buf, static_cast<size_t>(n));
            // The number may arrive in pieces; the newline after it marks the server as ready.
            up = got.find('\n') != std::string::npos;
        }
    }
    close(fds[0]);
    if (up) {
        m_pid = pid;
        m_display = display;
        return 1;
    }
    // A server that never answered in time is killed and reaped before the result is returned.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // 0 lets start try another number; -1, a timeout, ends the search.
    return ended ? 0 : -1;
}

void XvfbServer::stop()
{
    if (m_pid <= 0)
        return;
    // SIGTERM comes first so Xvfb can remove its lock file and socket. It gets up to 5 seconds,
    // checked every 10 ms, before SIGKILL.
    kill(m_pid, SIGTERM);
    const double deadline = monotonicSeconds() + 5;
    int status = 0;
    while (waitpid(m_pid, &status, WNOHANG) == 0) {
        if (monotonicSeconds() > deadline) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            break;
        }
        sleepMilliseconds(10);
    }
    // With m_pid at -1, a further stop() returns at once.
    m_pid = -1;
    m_display.clear();
}

namespace {

// The window's title: _NET_WM_NAME (UTF-8) when it has one, else WM_NAME.
std::string windowTitle(Display* d, Window w)
{
    std::string title;
    // With True, XInternAtom only looks the atom up and returns 0 when no client has created it;
    // in that case no window can carry the property.
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", True);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", True);
    if (netName != 0 && utf8 != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // Reads up to 256 32-bit units, so at most 1024 bytes of the title; a longer title is cut.
        if (XGetWindowProperty(d, w, netName, 0, 256, False, utf8, &type, &format, &count, &after, &data) ==
                Success &&
            data) {
            if (type == utf8 && format == 8)
                title.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
    }
    // WM_NAME is used when _NET_WM_NAME is missing, not UTF-8 or empty.
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}


} // namespace

unsigned long XvfbServer::s_findWindow(const std::string& display, const char* titlePrefix, int width, int height)
{
    // Opens a connection of its own for the search and closes it afterwards.
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return 0;
    const unsigned long found = s_findWindow(d, titlePrefix, width, height);
    XCloseDisplay(d);
    return found;
}

unsigned long XvfbServer::s_findWindow(_XDisplay* d, const char* titlePrefix, int width, int height)
{
    Window root = DefaultRootWindow(d);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Only the root's direct children, the top-level windows, are searched, in XQueryTree's order
    // from the bottom of the stack up. The first match wins.
    if (XQueryTree(d, root, &root, &parent, &children, &count)) {
        // A null prefix matches every title.
        const std::string prefix = titlePrefix ? titlePrefix : "";
        for (unsigned i = 0; i < count && !found; ++i) {
            // One trap per window: a window that disappears between the tree query and these
            // requests is skipped rather than ending the test.
            XErrorTrap trap(d);
            XWindowAttributes a;
            if (!XGetWindowAttributes(d, children[i], &a) || trap.failed() || a.map_state != IsViewable ||
                a.width != width || a.height != height)
                continue;
            // Comparing only the prefix's length checks that the title starts with it; a title
            // shorter than the prefix doesn't match.
            if (windowTitle(d, children[i]).compare(0, prefix.size(), prefix) == 0 && !trap.failed())
                found = children[i];
        }
        if (children)
            XFree(children);
    }
    return found;
}

std::vector<uint32_t> XvfbServer::s_readWindow(const std::string& display, unsigned long window, int width,
                                               int height)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return {};
    std::vector<uint32_t> pixels = s_readWindow(d, window, width, height);
    XCloseDisplay(d);
    return pixels;
}

std::vector<uint32_t> XvfbServer::s_readWindow(_XDisplay* d, unsigned long window, int width, int height)
{
    std::vector<uint32_t> pixels;
    XErrorTrap trap(d);
    XImage* image = XGetImage(d, static_cast<Window>(window), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    // A failed read, such as one of a window that has gone, gives an empty vector rather than a
    // partial one.
    if (trap.failed() || !image) {
        if (image)
            XDestroyImage(image);
        return pixels;
    }
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    // A 24-bit server's 32-bit pixels are already 0xRRGGBB: read straight
    // from the rows, which a caller polling the window many times a second
    // needs; anything else pixel by pixel.
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                       image->red_mask == 0xff0000ul && image->green_mask == 0xff00ul && image->blue_mask == 0xfful;
    for (int y = 0; y < height; ++y) {
        // Rows are located by bytes_per_line, which can exceed width times the pixel size.
        const char* bytes = image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
        const uint32_t* row = reinterpret_cast<const uint32_t*>(bytes);
        for (int x = 0; x < width; ++x) {
            if (plain) {
                // The top byte of a 32-bit pixel carries no colour and is cleared.
                pixels.push_back(row[x] & 0xffffffu);
                continue;
            }
            // Other formats go through XGetPixel and channel8: e.g. a 16-bit 565 pixel 0xffff
            // gives 0xf8fcf8.
            const unsigned long p = XGetPixel(image, x, y);
            pixels.push_back((channel8(p, image->red_mask) << 16) | (channel8(p, image->green_mask) << 8) |
                             channel8(p, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return pixels;
}
