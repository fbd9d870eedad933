// A tiny shared library that the library-binding tests load by name.

extern "C" int QuorralTestAnswer() { return 42; }
