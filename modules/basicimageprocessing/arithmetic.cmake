# Arithmetic: one image, image and value, two images. The two-image step is compiled in eight kernel
# files, one per first pixel type; the dispatcher sees its declaration only.
set(VEXO_ARITHMETIC_BINARY_KERNELS
  src/vexoarithmeticbinarykernelchar.cpp
  src/vexoarithmeticbinarykerneluchar.cpp
  src/vexoarithmeticbinarykernelshort.cpp
  src/vexoarithmeticbinarykernelushort.cpp
  src/vexoarithmeticbinarykernelint.cpp
  src/vexoarithmeticbinarykerneluint.cpp
  src/vexoarithmeticbinarykernelfloat.cpp
  src/vexoarithmeticbinarykerneldouble.cpp)
list(APPEND VEXOBASICIMAGEPROCESSING_SOURCES
  src/vexoarithmeticoperation.cpp
  src/vexoarithmeticunarykernel.cpp
  ${VEXO_ARITHMETIC_BINARY_KERNELS})
list(APPEND VEXOBASICIMAGEPROCESSING_TEST_SOURCES
  test/vexoarithmeticfunctorstest.cpp
  test/vexoarithmeticoperationtest.cpp
  test/vexononstaticarithmeticoperationtest.cpp)

# The sanitizer build compiles the kernel files with AddressSanitizer alone: with UBSan as well each
# takes minutes longer. The functors they instantiate are checked under UBSan by the functor test,
# which calls them directly for every type combination.
if(VEXO_SANITIZE)
  set_source_files_properties(${VEXO_ARITHMETIC_BINARY_KERNELS} PROPERTIES COMPILE_OPTIONS "-fno-sanitize=undefined")
endif()
