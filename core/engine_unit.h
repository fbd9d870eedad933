#pragma once
// The command module's lifetime. Its globals (the file channels, the line
// file cache, the current INI document, the loaded-library tables) are set
// up before the game's entry runs and, at program exit, written back and
// released in a fixed order: the command line, the INI document (saved
// when changed), the channels from 7 down, the line file (written back when
// changed), the libraries in load order.

class EngineUnitInit {
 public:
  EngineUnitInit() { SetUp(); }
  ~EngineUnitInit() { TearDown(); }
  EngineUnitInit(const EngineUnitInit&) = delete;
  EngineUnitInit& operator=(const EngineUnitInit&) = delete;

  // Run by the module's one static instance; tests call them to reset or
  // to write back without ending the process.
  static void SetUp();
  static void TearDown();
  // The teardown's file work alone: the INI document saved when changed and
  // emptied, the channels closed from 7 down, the line file written back
  // when changed. An end that hands the process to another program runs it
  // first, since no teardown follows there; a second call finds nothing.
  static void WriteBack();
};
