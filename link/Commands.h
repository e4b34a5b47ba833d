#pragma once

#include <cstdint>

// Command codes of the device message protocol. Requests and replies share
// their code; a reply is recognised by the code alone. The spellings follow the
// firmware's own names, older ones included.
enum KvCommand : uint8_t {
    CmdDebug = 4,
    CmdReboot = 5,
    CmdFat32Error = 6,
    CmdStartBootloader = 7,
    CmdLog = 8,
    CmdGetdBAsample = 14,
    CmdGetdBCsample = 15,
    CmdGetdBsample = 16,
    CmdGetmVSample = 17,
    CmdCalibratePreAmp = 18,
    CmdCalibrateMicSens = 19,
    CmdGetParameters = 20,
    CmdSetParameters = 21,
    CmdFactoryParameters = 22,
    CmdGetInformation = 23,
    CmdSetInforMation = 24,
    CmdFactoryInformation = 25,
    CmdGetTimeDate = 30,
    CmdSetTimeDate = 31,
    CmdLedTest = 41,
    CmdSwitchPressed = 42,
    CmdGetSerialNumberKv = 50,
    CmdGetMacAddress = 51,
    CmdSetSerialNumber = 52,
    CmdGetMicSerialNumber = 53,
    CmdSetMicSerialNumber = 54,
    CmdGetEthParameters = 70,
    CmdSetEthParameters = 71,
    CmdFactoryEthParameters = 72,
    CmdGetLiveValues = 80,
    CmdEnableLiveMode = 81,
    CmdDisableLiveMode = 82,
    CmdFat32Dir = 100,
    CmdFat32Deleted = 101,
    CmdGraphLegend = 120,
    CmdGraphSamples = 121,
    CmdGraphSamplesEnd = 122,
    CmdGetPreAmpGain = 130,
    CmdGetMicSens = 131,
    cmdFwGetBLDaddr = 180,
    cmdINFO_IMG1 = 181,
    cmdINFO_IMG2 = 182,
    cmdFwCheckSum = 188,
    cmdFwProgramStmFlash = 189,
    cmdFwDataPacket0 = 190,
    cmdFwDataPacket1 = 191,
    cmdFwDataPacket2 = 192,
    cmdFwDataPacket3 = 193,
    cmdFwDataPacket4 = 194,
    cmdFwDataPacket5 = 195,
    cmdFwDataPacket6 = 196,
    cmdFwDataPacket7 = 197,
    cmdFwDataPacket8 = 198,
    CmdCreateSampleFile = 200,
    CmdResetSampleCntr = 201,
    CmdGetSamplesSectorCount = 202,
    CmdGetCurSampleNo = 203,
    CmdGetSampleFile = 205,
    CmdGetSampleToDay = 206,
    CmdGetSampleDay = 207,
    CmdDeleteAllSamples = 208,
    CmdGetSampleDayList = 210,
    cmdINFO_BOOT = 241,
    cmdINFO_APP = 242,
    cmdINFO_SPI = 253,
};

// Reply to every set and restore command: one byte, 0 = done, anything else is
// the device's error code.
struct StatusReply {
    static constexpr uint8_t Done = 0;
    uint8_t status;
};
static_assert(sizeof(StatusReply) == 1, "StatusReply is one byte on the wire");
