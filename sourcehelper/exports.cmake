# The export table of Zarvelon_SourceHelper, the one place an export is
# registered (see sourcehelper/README.md). A row: ordinal, name, the target
# that defines the function, and for a dialog the name the host's --dialog
# opens it by; after it, "tune" for a tune dialog (its OK is the tuning, its
# Cancel cancels it), "tune=WORD" when the host first tells the plug-in's
# command line WORD (its delivery system or network mode), so the plug-in
# tunes what the dialog shows. Every owner must be a target of the build;
# the public header (include/zarvelon/sourcehelper.h) must declare each
# row's function with its ordinal, or the configuration stops. Plug-ins import the ordinals of
# ZV_PLUGIN_IMPORTS by ordinal.
set(ZV_HELPER_EXPORTS
  "1 DllMain Zarvelon_SourceHelper"
  "3 SourceHelper_SetWorkerThreadPriorities zv_sh_core"
  "4 SourceHelper_ConvertPolarity zv_sh_core"
  "5 SourceHelper_DVBSTuneDialog zv_sh_satellite dvbs tune"
  "6 SourceHelper_Init zv_sh_core"
  "7 SourceHelper_myGetOpenFileName zv_ui"
  "8 SourceHelper_CheckContinuity zv_sh_core"
  "9 SourceHelper_ReadLine zv_sh_core"
  "10 SourceHelper_DVBTTuneDialog zv_sh_terrestrial dvbt tune=dvbt"
  "11 SourceHelper_DSSTuneDialog zv_sh_satellite dss tune"
  "12 SourceHelper_ATSCTuneDialog zv_sh_terrestrial atsc tune=atsc"
  "13 SourceHelper_DVBCTuneDialog zv_sh_terrestrial dvbc tune=dvbc"
  "14 SourceHelper_GetFrequencyFromATSCChannel zv_sh_terrestrial"
  "15 SourceHelper_ADVTuneDialog zv_sh_satellite adv tune"
  "16 SourceHelper_QAMTuneDialog zv_sh_terrestrial qam tune=qam"
  "17 SourceHelper_GetFrequencyFromQAMChannel zv_sh_terrestrial"
  "18 SourceHelper_InitSerialControl zv_sh_serial"
  "19 SourceHelper_DeInitSerialControl zv_sh_serial"
  "20 SourceHelper_TuneSerialControl zv_sh_serial"
  "21 SourceHelper_SetChannelSerialControl zv_sh_serial"
  "22 SourceHelper_SendReceiverSerial zv_sh_serial"
  "23 SourceHelper_GetQAMChannelFromFrequency zv_sh_terrestrial"
  "24 SourceHelper_GetATSCChannelFromFrequency zv_sh_terrestrial"
  "25 SourceHelper_ResetFirstTimeFlag zv_sh_core"
  "26 SourceHelper_DiSEqCPositionerDialog zv_sh_positioner positioner"
  "27 SourceHelper_UDPMulticastTuneDialog zv_sh_network udp-multicast tune=multicast"
  "29 SourceHelper_ImportSatelliteList zv_sh_import"
  "30 SourceHelper_GetZarvelonVersion zv_sh_core"
  "31 SourceHelper_UDPUnicastTuneDialog zv_sh_network udp-unicast tune=unicast"
  "32 SourceHelper_StartSyncThread zv_sh_core"
  "33 SourceHelper_StopSyncThread zv_sh_core"
  "34 SourceHelper_SyncData zv_sh_core"
  "35 SourceHelper_GetSyncLossCount zv_sh_core"
  "36 SourceHelper_CRC_Calc zv_sh_core"
  "37 SourceHelper_CRC_Check zv_sh_core"
  "38 SourceHelper_CRC_Init zv_sh_core"
  "39 SourceHelper_CalculateSwitchParameters zv_sh_satellite"
  "40 SourceHelper_GetZarvelonEXEDirectory zv_sh_core"
  "41 SourceHelper_ReceiveReceiverSerial zv_sh_serial"
  "42 SourceHelper_GetProfileName zv_sh_core"
  "43 SourceHelper_SerialControlStart zv_sh_serial"
  "44 SourceHelper_SerialControlStop zv_sh_serial"
  "45 SourceHelper_SerialControlGetSignal zv_sh_serial"
  "46 SourceHelper_TCPTuneDialog zv_sh_network tcp tune=tcp"
  "47 SourceHelper_ISDBTTuneDialog zv_sh_terrestrial isdbt tune=isdbt")

set(ZV_PLUGIN_IMPORTS 3 4 5 10 12 13 15 16 27 31 32 33 34 46 47)
