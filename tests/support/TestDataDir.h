#pragma once

// Folders of the source and build trees that tests read from. They are compiled into one small
// generated file per test executable rather than passed as definitions to every compile, so the
// compiler cache serves the tests' objects in a checkout of any folder.

// The data folder of the test executable's own source folder (tests/<folder>/data).
const char* TestDataDir();

// The folder of the DICOM reader program that never answers (import tests only).
const char* UnansweringDicomReaderDir();

// The folder of the VTK reader program that crashes, hangs or lies when asked to (import tests only).
const char* FaultyVtkReaderDir();
