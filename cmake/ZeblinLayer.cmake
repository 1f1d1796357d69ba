# Warnings and include paths every Zeblin target shares.
function(zeblin_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE ZEBLIN_VERSION="${PROJECT_VERSION}")
  # Every target gets VTK's module auto-initialisation: without it render windows come back null,
  # and with the same definitions everywhere one precompiled header serves all targets.
  vtk_module_autoinit(TARGETS ${target} MODULES ${ZEBLIN_VTK_MODULES})
  zeblin_relative_autoinit(${target})
endfunction()

# VTK names its auto-initialisation header by its absolute path in a definition on every compile
# command, which the compiler cache cannot rewrite: a clone in another folder would miss the cache
# for every object. The header's bare name, found through an include folder (a path the cache does
# rewrite), gives the same commands in every checkout.
function(zeblin_relative_autoinit target)
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  if(definitions)
    string(REPLACE "${CMAKE_BINARY_DIR}/CMakeFiles/vtkModuleAutoInit_" "vtkModuleAutoInit_" definitions
      "${definitions}")
    set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${definitions}")
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/CMakeFiles)
endfunction()

# One precompiled header for every layer and test target (REUSE_FROM needs identical flags).
# <wx/glcanvas.h> stays out: it pulls in Xlib, whose macros break VTK headers included later.
function(zeblin_pch_target)
  # Written only when its text changes: a new time stamp on every configure would rebuild the header
  # and relink everything that uses it.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zeblin_pch.cpp CONTENT "// precompiled header anchor\n")
  add_library(zeblin_pch OBJECT ${CMAKE_BINARY_DIR}/zeblin_pch.cpp)
  target_link_libraries(zeblin_pch PUBLIC zeblin_deps)
  zeblin_target_defaults(zeblin_pch)
  if(ZEBLIN_PCH)
    target_precompile_headers(zeblin_pch PRIVATE
      <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstring> <functional> <map> <memory> <mutex>
      <set> <string> <thread> <unordered_map> <vector>
      <wx/wx.h> <wx/aui/aui.h> <wx/config.h> <wx/fileconf.h> <wx/stdpaths.h> <wx/filename.h>
      <vtkSmartPointer.h> <vtkNew.h> <vtkObject.h> <vtkCommand.h> <vtkDataArray.h> <vtkFloatArray.h>
      <vtkDoubleArray.h> <vtkPoints.h> <vtkPolyData.h> <vtkPointData.h> <vtkCellData.h>
      <vtkCellArray.h> <vtkLookupTable.h> <vtkActor.h> <vtkRenderer.h> <vtkRenderWindow.h>
      <vtkPolyDataMapper.h> <vtkProperty.h> <vtkAlgorithm.h>
      <Standard_Handle.hxx> <TopoDS_Shape.hxx> <TopoDS.hxx> <gp_Pnt.hxx> <TopExp.hxx>
      <TopTools_IndexedMapOfShape.hxx> <BRep_Tool.hxx>)
  endif()
endfunction()

function(zeblin_use_pch target)
  if(ZEBLIN_PCH)
    target_precompile_headers(${target} REUSE_FROM zeblin_pch)
  endif()
endfunction()

# The .cpp files of a folder but those of the reader programs (ZEBLIN_READER_PROGRAM_SOURCES), which
# are in libraries of their own.
function(zeblin_layer_sources layer out)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${layer}/*.cpp)
  if(sources AND ZEBLIN_READER_PROGRAM_SOURCES)
    list(REMOVE_ITEM sources ${ZEBLIN_READER_PROGRAM_SOURCES})
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# One object library per subsystem folder above the scene, all of them linked into the core library.
macro(zeblin_layer layer)
  zeblin_layer_sources(${layer} _zeblin_sources)
  if(_zeblin_sources)
    add_library(zeblin_${layer} OBJECT ${_zeblin_sources})
    target_link_libraries(zeblin_${layer} PUBLIC zeblin_deps)
    zeblin_target_defaults(zeblin_${layer})
    zeblin_use_pch(zeblin_${layer})
    list(APPEND ZEBLIN_CORE_OBJECTS $<TARGET_OBJECTS:zeblin_${layer}>)
  endif()
endmacro()

# A folder at the bottom of the stack (platform, base, scene) as a library of its own that links only
# the libraries after LINK: what the folder's objects use, the folder beneath it included. A call
# from it into a folder above then fails the link of whatever links it without the core library.
# It compiles with every dependency's flags all the same, as the shared precompiled header needs.
function(zeblin_library_layer layer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINK;OBJECTS")
  zeblin_layer_sources(${layer} sources)
  add_library(zeblin_${layer} STATIC ${sources} ${arg_OBJECTS})
  target_link_libraries(zeblin_${layer} PRIVATE zeblin_deps)
  zeblin_target_defaults(zeblin_${layer})
  zeblin_use_pch(zeblin_${layer})
  # In place of the link of every dependency that the line above hands on.
  set_property(TARGET zeblin_${layer} PROPERTY INTERFACE_LINK_LIBRARIES ${arg_LINK})
endfunction()
