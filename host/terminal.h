// The little the host needs of its console: binary stdout, whether stderr
// is a terminal, and Ctrl-C.
#ifndef ZARVELON_HOST_TERMINAL_H_
#define ZARVELON_HOST_TERMINAL_H_

namespace zv::host {

void SetStdoutBinary();
bool StderrIsTerminal();
// Ctrl-C sets a flag instead of ending the process, so the host stops the
// source cleanly.
void CatchInterrupt();
bool Interrupted();

}  // namespace zv::host

#endif  // ZARVELON_HOST_TERMINAL_H_
