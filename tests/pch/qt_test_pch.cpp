// The translation unit that carries the precompiled Qt header the Qt Test
// programs share (tests/CMakeLists.txt); it has no code of its own.
