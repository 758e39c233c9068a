// VexoImageAndValueArithmetic: every voxel combined with one number (add, subtract, multiply, divide,
// in this order), the image on the left or, with "image-right", on the right.

#include "usmoduleinitialization.h"
#include "vexoarithmeticoperation.h"
#include "vexoprogramframe.h"

// Applies up to four arithmetic steps with one value to an image and saves the outcome. The
// Operations table drives both the registration of the switches and the loop that runs them, so a
// new row is enough to add an operation. Steps chain in table order, whatever the order on the
// command line, and share the value, the image's side and the as-double setting.
US_INITIALIZE_MODULE("main")

namespace
{
  using P = vexoCommandLineParser;
  using A = vexo::ArithmeticOperation;

  struct Operation
  {
    const char *name;
    const char *shortName;
    const char *label;
    const char *logText;
    // The two pointer types differ in parameter order, which is how the same &A::Add in both
    // columns of a row resolves to two different overloads.
    vexo::Image::Pointer (*imageLeft)(vexo::Image::Pointer &, double, bool);
    vexo::Image::Pointer (*imageRight)(double, vexo::Image::Pointer &, bool);
  };

  /** In the order of application. */
  const Operation Operations[] = {
    {"add", "add", "Add Left Image and Right Image", " Start Doing Operation: ADD()", &A::Add, &A::Add},
    {"subtract", "sub", "Subtract right image from left image", " Start Doing Operation: SUB()", &A::Subtract, &A::Subtract},
    {"multiply", "multi", "Multiply Left Image and Right Image", " Start Doing Operation: MULT()", &A::Multiply, &A::Multiply},
    {"divide", "div", "Divide Left Image by Right Image", " Start Doing Operation: DIV()", &A::Divide, &A::Divide},
  };

  int Run(int argc, char *argv[])
  {
    vexoCommandLineParser parser;
    vexo::SetUpParser(parser, {"File Converter", "Basic Image Processing"});
    vexo::AddHelpOption(parser);
    parser.addArgument("image", "i", P::File, "Input file:", "Input File", us::Any(), false);
    parser.addArgument("value", "v", P::Float, "Input Value:", "Input Value", us::Any(), false);
    parser.addArgument("output", "o", P::OutputFile, "Output file:", "Output file", us::Any(), false);
    parser.addArgument("as-double", "double", P::Bool, "Result as double", "Result as double image type", false, true);
    parser.addArgument("image-right", "right", P::Bool, "Image right (for example Value - Image)", "Image right (for example Value - Image)", false,
                       true);
    for (const Operation &operation : Operations)
      parser.addArgument(operation.name, operation.shortName, P::Bool, operation.label, operation.label, false, true);

    ParameterMap parsed;
    if (const auto exitCode = vexo::ParseCommandLine(parser, argc, argv, parsed))
      return *exitCode;

    const auto imagePath = vexo::ReadValue<std::string>(parsed, "image");
    const auto outputPath = vexo::ReadValue<std::string>(parsed, "output");
    vexo::Image::Pointer image = vexo::LoadImage(imagePath, "image", {"No Image Loaded", "Loaded data is not of type image"});
    // The float the parser read, widened: 0.1 arrives as 0.10000000149011612. "inf" and "nan" pass.
    const double value = vexo::ReadValue<float>(parsed, "value");

    const bool asDouble = vexo::ReadSwitch(parsed, "as-double");
    VEXO_PROGRAM_LOG << "Output image as double: " << asDouble;
    const bool imageRight = vexo::ReadSwitch(parsed, "image-right");
    // With value 2, "add" and "multiply" turn a voxel of 3 into (3 + 2) * 2 = 10, never 3 * 2 + 2
    // = 8.
    for (const Operation &operation : Operations)
    {
      if (vexo::ReadSwitch(parsed, operation.name))
      {
        VEXO_PROGRAM_LOG << operation.logText;
        // The result replaces the image, so the next selected step works on it. With "image-right"
        // the value is the left operand every time: value 12 with "subtract" and "divide" takes a
        // voxel of 4 to 12 - 4 = 8, then to 12 / 8.
        image = imageRight ? operation.imageRight(value, image, asDouble) : operation.imageLeft(image, value, asDouble);
      }
    }
    // Without a selected operation this is the image as loaded, and "as-double" has had no effect.
    vexo::SaveOutput(image, outputPath);
    return 0;
  }
} // namespace

int main(int argc, char *argv[])
{
  return vexo::RunMain([&] { return Run(argc, argv); });
}
