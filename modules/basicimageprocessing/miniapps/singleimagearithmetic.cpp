// VexoSingleImageArithmetic: voxel-wise one-image functions, applied one after the other in a fixed
// order whatever the order of the switches; with none, a copy of the input.

#include "usmoduleinitialization.h"
#include "vexoarithmeticoperation.h"
#include "vexoprogramframe.h"

// Turns the switches on the command line into a chain of steps that starts from the loaded image.
// The Operations table drives both ends of it: Run registers one switch per row, then walks the
// same rows and replaces the image by the result of each row whose switch is set. The order of the
// rows is therefore part of the tool's behaviour, and a new operation needs a row but no change in
// Run. The file is saved once, after the last step.
US_INITIALIZE_MODULE("main")

namespace
{
  using P = vexoCommandLineParser;

  struct Operation
  {
    const char *name; // long and short name of its switch
    const char *label;
    const char *logText;
    // The image comes in by non-const reference, so the argument has to be a named variable such
    // as the one in Run. The flag is the value of the as-double switch.
    vexo::Image::Pointer (*apply)(vexo::Image::Pointer &, bool);
  };

  /** In the order of application. */
  const Operation Operations[] = {
    {"tan", "Calculate tan operation", " Start Doing Operation: TAN()", &vexo::ArithmeticOperation::Tan},
    {"atan", "Calculate atan operation", " Start Doing Operation: ATAN()", &vexo::ArithmeticOperation::Atan},
    {"cos", "Calculate cos operation", " Start Doing Operation: COS()", &vexo::ArithmeticOperation::Cos},
    {"acos", "Calculate acos operation", " Start Doing Operation: ACOS()", &vexo::ArithmeticOperation::Acos},
    {"sin", "Calculate sin operation", " Start Doing Operation: SIN()", &vexo::ArithmeticOperation::Sin},
    {"asin", "Calculate asin operation", " Start Doing Operation: ASIN()", &vexo::ArithmeticOperation::Asin},
    {"square", "Calculate square operation", " Start Doing Operation: SQUARE()", &vexo::ArithmeticOperation::Square},
    {"sqrt", "Calculate sqrt operation", " Start Doing Operation: SQRT()", &vexo::ArithmeticOperation::Sqrt},
    {"abs", "Calculate abs operation", " Start Doing Operation: ABS()", &vexo::ArithmeticOperation::Abs},
    {"exp", "Calculate exp operation", " Start Doing Operation: EXP()", &vexo::ArithmeticOperation::Exp},
    {"expneg", "Calculate expneg operation", " Start Doing Operation: EXPNEG()", &vexo::ArithmeticOperation::ExpNeg},
    {"log10", "Calculate log10 operation", " Start Doing Operation: LOG10()", &vexo::ArithmeticOperation::Log10},
  };

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    vexo::SetUpParser(parser, {"File Converter", "Basic Image Processing"});
    vexo::AddHelpOption(parser);
    parser.addArgument("input", "i", P::File, "Input file:", "Input File", us::Any(), false);
    parser.addArgument("output", "o", P::OutputFile, "Output file:", "Output file", us::Any(), false);
    parser.addArgument("as-double", "double", P::Bool, "Result as double", "Result as double image type", false, true);
    // The row's name serves as both the long and the short name, so the loop further down can look
    // the switch up by that same string.
    for (const Operation &operation : Operations)
      parser.addArgument(operation.name, operation.name, P::Bool, operation.label, operation.label, false, true);

    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const auto inputPath = vexo::ReadValue<std::string>(parsed, "input");
    const auto outputPath = vexo::ReadValue<std::string>(parsed, "output");
    // The operations return new images and leave their input as it is, so the loaded image itself
    // starts the chain.
    vexo::Image::Pointer image = vexo::LoadImage(inputPath, "input", {"No Image Loaded", "Loaded data is not of type image"});

    const bool asDouble = vexo::ReadSwitch(parsed, "as-double");
    VEXO_PROGRAM_LOG << "Output image as double: " << asDouble;
    for (const Operation &operation : Operations)
    {
      if (vexo::ReadSwitch(parsed, operation.name))
      {
        VEXO_PROGRAM_LOG << operation.logText;
        // The next step starts from this result, rounding losses included: without as-double, the
        // int voxels 1 and 2 become 0 and 0 after sin, and a following asin works on those zeros.
        image = operation.apply(image, asDouble);
      }
    }
    vexo::SaveOutput(image, outputPath);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
