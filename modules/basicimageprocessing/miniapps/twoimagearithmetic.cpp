// VexoTwoImageArithmetic: two images combined voxel by voxel (add, subtract, multiply, divide, in this
// order), each step taking the result so far on the left and the right image on the right.

#include "usmoduleinitialization.h"
#include "vexoarithmeticoperation.h"
#include "vexoioutil.h"
#include "vexoprogramframe.h"

// Runs a chain of voxel operations on two image files and saves the final image. Run parses the
// command line, loads and checks both inputs, then passes one image handle through the selected
// steps. The Operations table drives both ends of this: one loop declares a switch for each row, a
// later one looks the switch up and calls the row's function, so a new row is offered and executed
// without further code.
US_INITIALIZE_MODULE("main")

namespace
{
  using P = vexoCommandLineParser;
  using A = vexo::ArithmeticOperation;

  // One row of the table. `name` is both the long option and the key under which the parsed switch
  // is read back.
  struct Operation
  {
    const char *name;
    const char *shortName;
    const char *label;
    const char *logText;
    // Takes both handles by non-const reference, which is why Run keeps its images in non-const
    // variables.
    vexo::Image::Pointer (*apply)(vexo::Image::Pointer &, vexo::Image::Pointer &, bool);
  };

  /** In the order of application. */
  const Operation Operations[] = {
    {"add", "add", "Add Left Image and Right Image", " Start Doing Operation: ADD()", &A::Add},
    {"subtract", "sub", "Subtract right image from left image", " Start Doing Operation: SUB()", &A::Subtract},
    {"multiply", "multi", "Multiply Left Image and Right Image", " Start Doing Operation: MULT()", &A::Multiply},
    {"divide", "div", "Divide Left Image by Right Image", " Start Doing Operation: DIV()", &A::Divide},
  };

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    vexo::SetUpParser(parser, {"File Converter", "Basic Image Processing"});
    vexo::AddHelpOption(parser);
    parser.addArgument("input-left", "i1", P::File, "Input file:", "Input File", us::Any(), false);
    parser.addArgument("input-right", "i2", P::File, "Input file:", "Input File", us::Any(), false);
    parser.addArgument("output", "o", P::OutputFile, "Output file:", "Output file", us::Any(), false);
    parser.addArgument("as-double", "double", P::Bool, "Result as double", "Result as double image type", false, true);
    for (const Operation &operation : Operations)
      parser.addArgument(operation.name, operation.shortName, P::Bool, operation.label, operation.label, false, true);

    ParameterMap parsed;
    // Tests whether there is an exit code, not its value, so a code of 0 ends the program here
    // too.
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const auto leftPath = vexo::ReadValue<std::string>(parsed, "input-left");
    const auto rightPath = vexo::ReadValue<std::string>(parsed, "input-right");
    const auto outputPath = vexo::ReadValue<std::string>(parsed, "output");
    // Both files are loaded before either is tested; the right one must hold an image even when no
    // operation uses it.
    const auto leftLoaded = vexo::IOUtil::Load(leftPath);
    const auto rightLoaded = vexo::IOUtil::Load(rightPath);
    const auto leftData = vexo::FirstLoadedObject(leftLoaded, leftPath, "input-left", "No Image (left) Loaded");
    const auto rightData = vexo::FirstLoadedObject(rightLoaded, rightPath, "input-right", "No Image (right) Loaded");
    // Starts as the left image and is replaced by the result of each step; with no operation
    // selected, the left image itself is saved.
    vexo::Image::Pointer image = vexo::RequireImage(leftData, leftPath, "input-left", "Loaded data (left) is not of type image");
    vexo::Image::Pointer right = vexo::RequireImage(rightData, rightPath, "input-right", "Loaded data (right) is not of type image");

    const bool asDouble = vexo::ReadSwitch(parsed, "as-double");
    VEXO_PROGRAM_LOG << "Output image as double: " << asDouble;
    for (const Operation &operation : Operations)
    {
      if (vexo::ReadSwitch(parsed, operation.name))
      {
        VEXO_PROGRAM_LOG << operation.logText;
        // The table decides the order, not the command line. With left 10, right 4 and the
        // switches for multiply and add, the first step gives 14 and the second 56. `asDouble`
        // goes to each step, not just the last.
        image = operation.apply(image, right, asDouble);
      }
    }
    vexo::SaveOutput(image, outputPath);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  // The lambda carries the arguments in by reference, as the callable itself takes none.
  return vexo::RunMain([&] { return Run(argc, argv); });
}
