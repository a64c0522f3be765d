// UDP receiver: a socket of the Berkeley socket interface, non-blocking.
#include "platform/udp_receiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// Opens, reads and closes a datagram socket, with the descriptor as the only state passed between
// the calls. npUdpReceiverOpen hands it to the caller, who passes it to the other functions and
// ends with npUdpReceiverClose. Reading retries when a signal interrupts it, and otherwise returns
// at once.
int npUdpReceiverOpen(const char* host, int port, char* why, int why_size) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    const char* numeric = std::strcmp(host, "localhost") == 0 ? "127.0.0.1" : host;
    // The range test uses the int, since the cast above keeps 16 bits and would turn 65536 into
    // port 0. inet_pton looks up no names, so other host names fail here.
    if (port < 0 || port > 65535 || inet_pton(AF_INET, numeric, &address.sin_addr) != 1) {
        std::snprintf(why, why_size, "not a numeric IPv4 address and port");
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::snprintf(why, why_size, "%s", std::strerror(errno));
        return -1;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::snprintf(why, why_size, "%s", std::strerror(errno));
        close(fd);
        return -1;
    }
    return fd;
}

long npUdpReceive(int socket, unsigned char* buffer, size_t capacity) {
    while (true) {
        // MSG_TRUNC: the real size of a datagram longer than the buffer.
        const ssize_t got = recv(socket, buffer, capacity, MSG_DONTWAIT | MSG_TRUNC);
        // An empty datagram gives 0, which is distinct from the -1 for none waiting.
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) return -1;
    }
}

int npUdpReceiverPort(int socket) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    return ntohs(address.sin_port);
}

void npUdpReceiverClose(int socket) {
    // Accepts the -1 of a failed open.
    if (socket >= 0) close(socket);
}
