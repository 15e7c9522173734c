/* The shared records: HostContext, owned by the host, with the source
 * record SourceContext as a member. The host creates both before it loads
 * the libraries and keeps them alive until after the last call into them.
 * Field order is the contract; positions beyond that are the host's.
 * Every text field is written through zv::CopyText (platform/bounded_text.h). */
#ifndef ZARVELON_RECORDS_H_
#define ZARVELON_RECORDS_H_

#include <stdint.h>

#include "zarvelon/platform_types.h"

#define ZV_BUFFER_COUNT 256
#define ZV_SYNC_FILL_LIMIT 32806
#define ZV_MAX_SATELLITES 512
#define ZV_LNB_INPUTS 20
#define ZV_DVBT_MUXES 64
#define ZV_DVBC_MUXES 128
#define ZV_ATSC_MUXES 64
#define ZV_MAX_SERIAL_MODULES 16
#define ZV_END_OF_STREAM (-1000)

/* One element of the delivery ring. */
typedef struct BufferDescriptor {
  int nFill;            /* bytes of packets in the buffer */
  unsigned char* pData; /* host-owned memory, at least ZV_SYNC_FILL_LIMIT bytes */
  uint32_t dwReserved;  /* the host's; this system leaves it alone */
} BufferDescriptor;

typedef struct MuxEntry {
  int nFrequency;  /* MHz */
  int nSymbolRate; /* ksymbols/s */
  int nCodeRate;   /* DVB/DSS: 0 1/2 .. 4 7/8, 5 auto; ADV: index, -1 last */
  int nModulation; /* 0..8, advanced muxes only */
  int fAdvancedOnly;
  int nKind; /* 0 "ADV", 1 "DVB", 2 "DSS" */
  char szPolarity[4];
  char szName[128];
} MuxEntry;

typedef struct SatelliteEntry {
  int nPosition; /* tenths of a degree 0..1800, direction in fWest; -1 free */
  int nMuxes;
  int fWest;
  int fDirty;
  int nDiSEqC;
  int nLOF;
  MuxEntry* pMuxes; /* allocated and released by the helper library */
  char szName[48];
  char szFileName[48];
} SatelliteEntry;

typedef struct LNBInput {
  int nLNBType; /* 0 single, 1 multi band, 2 stacked */
  int nLOFHigh;
  int nLOFLow;
  int nSwitchFrequency;
  int nVoltageMode;    /* 0 polarity, 1 band, 2 off, 3 14 V, 4 18 V */
  int nToneMode;       /* 0 band, 1 on, 2 off */
  int nPositionerType; /* 0 none, 1 DiSEqC */
  int nAutoSelect;     /* 0 off, 1 frequency, 2 orbital location, 3 network ID */
  int nAutoFreqLow;
  int nAutoFreqHigh;
  int nAutoOrbitalPosition;
  int nAutoNetworkId;
  int nPolarityMode; /* 0 variable, 1 fixed V/R, 2 fixed H/L */
} LNBInput;

typedef struct DVBTMux {
  int nFrequency; /* kHz */
  int fSpectrumInversion;
  int nBandwidth; /* 0 6 MHz, 1 7 MHz, 2 8 MHz */
  char szDescription[48];
} DVBTMux;

typedef struct DVBCMux {
  int nFrequency;  /* kHz */
  int nSymbolRate; /* ksymbols/s */
  int nQAMMode;    /* 0 QAM-16 .. 4 QAM-256 */
  int fSpectrumInversion;
  int nBandwidth;
} DVBCMux;

typedef struct ATSCMux {
  int nFrequency; /* whole MHz */
  char szDescription[48];
} ATSCMux;

typedef struct SourceContext {
  int fSpectrumInversion;
  int nFrequency;    /* MHz (satellite, ATSC, QAM, ISDB-T) or kHz (DVB-T, DVB-C) */
  int nPolarity;     /* 0 V/R 13 V, 1 H/L 18 V, -1 no LNB power */
  int nSymbolRate;   /* ksymbols/s */
  int nLNBFrequency; /* MHz */
  int f22kHz;
  int nDiSEqCInput; /* 0 none, 1-4 ports, 5/6 burst A/B, 7-20 switch inputs */
  int nBandwidth;
  int nModulation;
  int nCodeRate;
  int nQAMMode;
  int nPort;
  int nDeviceSkip;
  char szAddress[260];
  char szInterface[260];
  int nBuffersReady;   /* guarded by csBufferCount; -1000 = stream ended */
  int nBytesDelivered; /* guarded by csByteCount */
  int nStreamThreadPriority;
  CRITICAL_SECTION csBufferCount;
  CRITICAL_SECTION csByteCount;
  BufferDescriptor aBuffers[ZV_BUFFER_COUNT];
  int fNoTuneDialog;
  volatile int fThreadDone;
  volatile int fStop;
  int fSerialReceiver;
  int fQuiet;
  HANDLE hThread;
  HWND hParentWnd;
  /* The folder the host keeps the data in (satellite files, channel and
   * stream lists, settings), filled by the host before it loads a library;
   * empty: the host executable's folder. */
  char szDataFolder[260];
} SourceContext;

typedef struct HostContext {
  int nWorkerThreadPriority;
  int nSatellites;
  int nCurrentSatellite;
  int nDVBTMuxCount;
  int nATSCMuxCount;
  int nDVBCMuxCount;
  int nPositionerGoTo;
  int nPositionerDelay;
  int nPolaritySelection;
  int nSerialReceiverModules;
  int nSiteLatitude;  /* thousandths of a degree, north positive */
  int nSiteLongitude; /* thousandths of a degree, east positive */
  int nUSALSOrbitalPosition;
  int nStreamSourceMode;
  int nSelectedATSCMux;
  int nSelectedDVBTMux;
  int nRecentStreamCount;
  int nSelectedRecentStream;
  int nSetupInput;
  int nSyncByte;
  int nPacketSize;
  int nPipeBytes; /* guarded by csPipeBytes */
  int nSyncLossCount;
  int nCurrentMux;
  int nHighlightedMux;
  int nHighlightedSatellite;
  uint32_t dwSourceCaps;
  int fNoLNBZeroWarning;
  int fHRC;
  int fSerialThreadRunning;
  int fUSALS;
  int fCtrlDown;
  int fIgnoreMuxSelect;
  int fIgnoreSatSelect;
  volatile int fScanRunning;
  volatile int fScanStop;
  int fAdvanced;
  int fQAM;
  volatile int fSyncThreadDone;
  int fCircular;
  HMODULE hExeModule;
  HANDLE hWorkerThread;
  HMODULE hSourceModule;
  HMODULE hSerialReceiverModules[ZV_MAX_SERIAL_MODULES];
  HANDLE hPipeRead;
  HANDLE hPipeWrite;
  CRITICAL_SECTION csPipeBytes;
  SatelliteEntry aSatellites[ZV_MAX_SATELLITES];
  DVBTMux aDVBTMuxes[ZV_DVBT_MUXES];
  DVBCMux aDVBCMuxes[ZV_DVBC_MUXES];
  ATSCMux aATSCMuxes[ZV_ATSC_MUXES];
  struct SourceContext SourceContext; /* the source record */
  LNBInput aLNBInputs[ZV_LNB_INPUTS];
  char szCurrentSatellite[48];
  char szSourceName[128];
  char szSerialPort[16];
  char szBandplan[64];
  char szSDXFolder[260];
  char szDVBCSVFile[260];
  char szDCIICSVFile[260];
  char nSerialReceiverType[64];
  char szNewMuxName[64];
} HostContext;

/* Capability bits of dwSourceCaps. */
#define ZV_CAP_TONE_BURST 0x2u
#define ZV_CAP_POSITIONER 0x20u
#define ZV_CAP_SWITCH_INPUTS 0x40u
#define ZV_CAP_ANTENNA_POWER 0x1000u

#ifdef __cplusplus
static_assert(sizeof(int) == 4, "the records need 32-bit ints");
static_assert(sizeof(uint32_t) == 4, "dwSourceCaps is a 32-bit word");
static_assert(sizeof(LNBInput) == 13 * sizeof(int), "LNBInput is 13 ints");
static_assert(sizeof(((SourceContext*)0)->aBuffers) / sizeof(BufferDescriptor) == 256,
              "the delivery ring has 256 descriptors");
static_assert(sizeof(((SatelliteEntry*)0)->szName) == 48, "satellite name: 47 characters");
static_assert(sizeof(((SatelliteEntry*)0)->szFileName) == 48, "file name: 47 characters");
static_assert(sizeof(((MuxEntry*)0)->szName) == 128, "mux name: 127 characters");
static_assert(sizeof(((MuxEntry*)0)->szPolarity) == 4, "polarity text: 4 bytes");
static_assert(sizeof(((SourceContext*)0)->szAddress) == 260, "address: 260 bytes");
static_assert(sizeof(((SourceContext*)0)->szDataFolder) == 260, "data folder: 260 bytes");
static_assert(sizeof(((HostContext*)0)->szBandplan) == 64, "bandplan: 64 bytes");
static_assert(sizeof(((HostContext*)0)->szNewMuxName) == 64, "new mux name: 64 bytes");
static_assert(sizeof(((HostContext*)0)->szSDXFolder) == 260, "SDX folder: 260 bytes");
static_assert(sizeof(((HostContext*)0)->aSatellites) / sizeof(SatelliteEntry) == 512,
              "512 satellites");
static_assert(sizeof(((HostContext*)0)->aLNBInputs) / sizeof(LNBInput) == 20, "20 inputs");
static_assert(sizeof(((DVBTMux*)0)->szDescription) == 48, "DVB-T description: 48 bytes");
static_assert(sizeof(((ATSCMux*)0)->szDescription) == 48, "ATSC description: 48 bytes");
#endif

#endif /* ZARVELON_RECORDS_H_ */
