/* The exports of a serial receiver module: a library that the host loads
 * and lists in HostContext (hSerialReceiverModules), one per receiver type.
 * The helper library looks each one up by name when it needs it; all are
 * plain functions with the default C calling convention. Between
 * SourceHelper_InitSerialControl and SourceHelper_DeInitSerialControl a
 * module talks to its receiver with SourceHelper_SendReceiverSerial and
 * SourceHelper_ReceiveReceiverSerial. */
#ifndef ZARVELON_SERIAL_RECEIVER_H_
#define ZARVELON_SERIAL_RECEIVER_H_

#include "zarvelon/records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "GetReceiverName": the receiver type this module answers to, compared
 * with nSerialReceiverType exactly and with case. */
typedef const char* (*GetReceiverName_t)(void);
/* "GetSerialParameters": writes all five. Parity 0 none, 1 odd, 2 even,
 * 3 mark, 4 space; stop bits 0 one, 1 one and a half, 2 two; DTR raised
 * when not 0. Baud rate 0: the receiver needs no serial port. */
typedef void (*GetSerialParameters_t)(int* baud, int* data_bits, int* parity, int* stop_bits,
                                      int* dtr);
/* "SetChannel", "TuneReceiver", "StartSerial", "StopSerial", "GetSignal":
 * their arguments and results pass through the helper untouched. */
typedef int (*SetChannel_t)(int a, int b, int c);
typedef int (*TuneReceiver_t)(SourceContext* source, int n);
typedef int (*StartSerial_t)(SourceContext* source);
typedef int (*StopSerial_t)(SourceContext* source);
typedef int (*GetSignal_t)(void);

#ifdef __cplusplus
}
#endif

#endif /* ZARVELON_SERIAL_RECEIVER_H_ */
