#pragma once
// SerialBusModel: the two-wire serial-bus controller at display registers
// 0xD00 to 0xD06 with one identity memory on the bus (device address
// 0xA0). It answers the engine's read sequence exactly: the controller set
// up, a start for writing with the device address, the memory address high
// and low, a repeated start for reading, then one byte per step; each step
// reports its end in bit 0x10 of 0xD00. A write out of sequence stops all
// answers until the bus is released. The memory can stall: after
// stallAfter bytes no further step ends.

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint32_t kBusStatus = 0xD00;   // steps end in bit 0x10
inline constexpr uint32_t kBusControl = 0xD02;  // 0x10 set up, 0xF0 start write, 0xB0 start read, 0x90 stop
inline constexpr uint32_t kBusOwnAddress = 0xD04;
inline constexpr uint32_t kBusData = 0xD06;
inline constexpr uint16_t kBusStepDone = 0x10;
inline constexpr uint8_t kIdentityDevice = 0xA0;

class SerialBusModel {
 public:
  // The identity memory's bytes from address 0; reads past them give 0xFF.
  std::vector<uint8_t> memory;
  size_t stallAfter = SIZE_MAX;
  // Bytes handed out since the last start for reading.
  size_t bytesRead = 0;

  static bool Handles(uint32_t offset) { return offset >= kBusStatus && offset <= kBusData; }
  uint16_t Read(uint32_t offset) const;
  void Write(uint32_t offset, uint16_t value);

 private:
  enum class State { kIdle, kReady, kAddressed, kHighSent, kLowSent, kReadStarted, kReading, kStopped, kLost };

  void Control(uint16_t value);
  void Step();
  void Finish() { status_ |= kBusStepDone; }
  void Lose() { state_ = State::kLost; }

  State state_ = State::kIdle;
  uint16_t status_ = 0;
  uint16_t data_ = 0;
  uint16_t address_ = 0;
};
