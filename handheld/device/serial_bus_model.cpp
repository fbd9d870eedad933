/*
 * Models the bus controller as a state machine. Control moves it through set-up, the write start
 * and the read start. A status write of the acknowledge value runs Step, which takes the two
 * memory address bytes and then hands out bytes. Each finished step sets the done bit. A write out
 * of order sends it to the lost state, left only by a release or a stop.
 */
#include "handheld/device/serial_bus_model.h"

namespace {

constexpr uint16_t kAcknowledge = 0xEF;  // written to the status: go on
constexpr uint16_t kRelease = 0x40;
constexpr uint16_t kSetUp = 0x10;
constexpr uint16_t kStartWrite = 0xF0;
constexpr uint16_t kStartRead = 0xB0;
constexpr uint16_t kStop = 0x90;

}  // namespace

uint16_t SerialBusModel::Read(uint32_t offset) const {
  if (offset == kBusStatus) return status_;
  if (offset == kBusData) return data_;
  return 0;
}

void SerialBusModel::Write(uint32_t offset, uint16_t value) {
  switch (offset) {
    case kBusStatus:
      // Every status write clears the done bit first, so a waiter sees only the step that this
      // write starts.
      status_ = 0;
      if (value == kAcknowledge) {
        Step();
      } else if (value == kRelease && state_ != State::kReading) {
        // The bus released after a stop (or to recover): ready for a new start.
        state_ = State::kIdle;
      } else {
        // Any other value, a release while reading among them, loses the bus.
        Lose();
      }
      break;
    case kBusControl:
      Control(value);
      break;
    case kBusOwnAddress:
      break;
    case kBusData:
      data_ = value;
      break;
    default:
      break;
  }
}

void SerialBusModel::Control(uint16_t value) {
  if (value == 0) {
    // Zero only ends a stop; in any other state it changes nothing.
    if (state_ == State::kStopped) state_ = State::kIdle;
    return;
  }
  if (value == kStop) {
    state_ = State::kStopped;
    return;
  }
  if (value == kSetUp && (state_ == State::kIdle || state_ == State::kStopped)) {
    state_ = State::kReady;
    return;
  }
  // The start only takes hold with 0xA0 already in the data register; any other address loses the
  // bus, so no step ends.
  if (value == kStartWrite && state_ == State::kReady && data_ == kIdentityDevice) {
    state_ = State::kAddressed;
    Finish();
    return;
  }
  if (value == kStartRead && state_ == State::kLowSent && data_ == kIdentityDevice) {
    state_ = State::kReadStarted;
    return;
  }
  Lose();
}

void SerialBusModel::Step() {
  switch (state_) {
    case State::kAddressed:
      // Example: 0x00 then 0x20 in the data register give address_ 0x0020.
      address_ = static_cast<uint16_t>((data_ & 0xFF) << 8);
      state_ = State::kHighSent;
      Finish();
      break;
    case State::kHighSent:
      address_ = static_cast<uint16_t>(address_ | (data_ & 0xFF));
      state_ = State::kLowSent;
      Finish();
      break;
    case State::kReadStarted:
      // The acknowledge after a read start ends a step without a byte; it only resets the count.
      bytesRead = 0;
      state_ = State::kReading;
      Finish();
      break;
    case State::kReading:
      // No Finish, so the done bit stays clear and the waiter runs out; the state stays reading.
      if (bytesRead >= stallAfter) break;  // the memory stopped answering
      data_ = address_ < memory.size() ? memory[address_] : 0xFF;
      // The 16-bit cast wraps 0xFFFF back to 0.
      address_ = static_cast<uint16_t>(address_ + 1);
      ++bytesRead;
      Finish();
      break;
    case State::kStopped:
    case State::kIdle:
    case State::kReady:
      break;  // acknowledging with nothing to do
    default:
      // Only the lost state reaches this; it stays lost.
      Lose();
      break;
  }
}
