/*
 * Declares the program's options to the parser, with input and output mandatory and the four ways
 * of sampling optional.
 */
#include "samplingparser.h"

#include "vexoprogramframe.h"

namespace vexo
{
  namespace sampling
  {
    void SetUpSamplingParser(vexoCommandLineParser &parser)
    {
      using P = vexoCommandLineParser;
      vexo::SetUpParser(parser, {Title, Category, ""});
      // Help is added first because the help text lists the options in the order in which they are
      // added.
      vexo::AddHelpOption(parser);
      parser.addArgument(InputOption, "i", P::Directory, "Input file:", "Input file", us::Any(), false);
      parser.addArgument(OutputOption, "o", P::OutputFile, "Output file:", "Output file", us::Any(), false);
      // The sampling options carry the output's type code and help text.
      parser.addArgument(SingleRateOption, "sr", P::OutputFile, "Single Acceptance rate for all voxel", "Output file", us::Any(), true);
      // The parser accepts any number of the sampling options, since all are optional to it;
      // ReadSamplingSettings enforces that exactly one is given.
      parser.addArgument(ClassRateOption, "cr", P::OutputFile, "Class-dependend acceptance rate", "Output file", us::Any(), true);
      parser.addArgument(SingleNumberOption, "sn", P::OutputFile, "Single Number of Voxel for each class", "Output file", us::Any(), true);
      parser.addArgument(ClassNumberOption, "cn", P::OutputFile, "Class-dependedn number of voxels ", "Output file", us::Any(), true);
    }
  } // namespace sampling
} // namespace vexo
