# Every third-party library behind one interface target, zeblin_deps.

# FindwxWidgets in CMake 3.25 makes no imported target.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS base core aui propgrid stc gl adv html xml)
add_library(zeblin_wx INTERFACE)
target_include_directories(zeblin_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(zeblin_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(zeblin_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(zeblin_wx INTERFACE ${wxWidgets_LIBRARIES})

set(ZEBLIN_VTK_COMPONENTS
  CommonColor CommonCore CommonDataModel CommonExecutionModel CommonMath CommonMisc CommonSystem
  CommonTransforms ChartsCore FiltersCore FiltersExtraction FiltersGeneral FiltersGeometry
  FiltersHybrid FiltersModeling FiltersPoints FiltersSources FiltersTexture ImagingColor ImagingCore
  ImagingGeneral ImagingStencil InteractionImage InteractionStyle InteractionWidgets IOCore IOExport
  IOGeometry IOImage IOLegacy IOLSDyna IOPLY IOXML IOXMLParser RenderingAnnotation
  RenderingContext2D RenderingContextOpenGL2 RenderingCore RenderingFreeType RenderingLOD
  RenderingOpenGL2 RenderingUI RenderingLabel RenderingImage ViewsContext2D ViewsCore)
find_package(VTK 9.1 REQUIRED COMPONENTS ${ZEBLIN_VTK_COMPONENTS})
set(ZEBLIN_VTK_MODULES ${VTK_LIBRARIES} CACHE INTERNAL "")

find_package(DICOM 0.8 REQUIRED)

# OpenCASCADEConfigVersion.cmake accepts only its exact version, so check by hand.
find_package(OpenCASCADE REQUIRED)
if(OpenCASCADE_VERSION VERSION_LESS 7.6)
  message(FATAL_ERROR "Open CASCADE 7.6 or newer is needed, found ${OpenCASCADE_VERSION}")
endif()
add_library(zeblin_occt INTERFACE)
target_include_directories(zeblin_occt SYSTEM INTERFACE ${OpenCASCADE_INCLUDE_DIR})
target_link_libraries(zeblin_occt INTERFACE
  TKernel TKMath TKG2d TKG3d TKGeomBase TKBRep TKGeomAlgo TKTopAlgo TKPrim TKBO TKBool TKFillet
  TKOffset TKShHealing TKMesh TKLCAF TKCAF TKXCAF TKXSBase TKSTEP TKSTEPBase TKSTEPAttr TKSTEP209
  TKXDESTEP TKIGES TKXDEIGES TKSTL TKRWMesh TKVRML)

# PNG files are decoded with libpng itself: VTK's PNG reader ends the process on a damaged file.
find_package(PNG REQUIRED)
# Deflated DICOM files are inflated before vtk-dicom reads them.
find_package(ZLIB REQUIRED)
# JPEG files are decoded with libjpeg into large-array memory, VTK's reader taking what that leaves.
find_package(JPEG REQUIRED)
# TIFF files are checked against libtiff's decoders before VTK's TIFF reader sees them.
find_package(TIFF REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(Threads REQUIRED)

find_path(RAPIDXML_INCLUDE_DIR rapidxml.hpp PATH_SUFFIXES rapidxml REQUIRED)
find_path(FAST_FLOAT_INCLUDE_DIR fast_float/fast_float.h REQUIRED)

# Profile-selection rules run on RE2: its matching time is linear in the name, whatever the rule.
find_package(PkgConfig REQUIRED)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)

add_library(zeblin_deps INTERFACE)
target_include_directories(zeblin_deps SYSTEM INTERFACE ${RAPIDXML_INCLUDE_DIR} ${FAST_FLOAT_INCLUDE_DIR})
target_link_libraries(zeblin_deps INTERFACE
  zeblin_wx ${VTK_LIBRARIES} ${DICOM_LIBRARIES} zeblin_occt Fontconfig::Fontconfig
  OpenGL::GL OpenGL::GLX Threads::Threads PkgConfig::RE2 PNG::PNG JPEG::JPEG TIFF::TIFF)
