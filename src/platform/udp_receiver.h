// UDP receiver: a non-blocking datagram socket bound to one local address,
// for inputs that arrive from other programs (head trackers) and must never
// hold up a frame.
#pragma once

#include <cstddef>

// Opens a UDP socket on the numeric IPv4 address host ("127.0.0.1";
// "localhost" means the loopback address) and port. Returns the socket, or -1
// with the reason written into why (why_size bytes): an address that is not
// numeric, a port in use, no permission.
int npUdpReceiverOpen(const char* host, int port, char* why, int why_size);

// Takes the next waiting datagram into buffer (at most capacity bytes) and
// returns its real size, which is larger than capacity when it was cut; -1
// when none is waiting. Never blocks.
long npUdpReceive(int socket, unsigned char* buffer, size_t capacity);

// The port the socket is bound to (for a socket opened on port 0); 0 on failure.
int npUdpReceiverPort(int socket);

void npUdpReceiverClose(int socket);
