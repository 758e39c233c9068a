#ifndef VEXOSTAGEDOUTPUT_H
#define VEXOSTAGEDOUTPUT_H

#include <memory>
#include <string>
#include <vector>

#include "VexoCoreExport.h"

namespace vexo
{
  /** The output files of one run, published together or not at all.
   *
   *  A program that writes several files registers every target with Add() before it computes
   *  anything, writes each result to the path Add() returned, and calls Publish() once everything
   *  has been written. Until then each result lies in a hidden staging folder inside its target's
   *  folder, so that publishing is a rename on the same file system. Publish() moves the files into
   *  place one by one; should a move fail, the files already moved are taken back and the earlier
   *  files restored. An output set that is never published (a failed write, an exception, an early
   *  return) is removed by the destructor: a failed run leaves no new file, and every earlier file
   *  keeps its content.
   *
   *  Files a writer puts beside a staged file (the data file of a detached header) are published
   *  with it, before it. Add() and writing to the returned paths may happen on several threads at
   *  once; Publish() and Rollback() are called by one thread when the writing is done.
   */
  class VEXOCORE_EXPORT StagedOutput
  {
  public:
    StagedOutput();
    /** Rolls back what was not published; never throws. */
    ~StagedOutput();
    StagedOutput(const StagedOutput &) = delete;
    StagedOutput &operator=(const StagedOutput &) = delete;

    /** Registers `target` and returns the path to write it to. Throws vexo::Exception naming the
     *  target when its folder does not exist, is something else (as vexo::CheckFolderOfFile words
     *  it: "\"out\" is not a folder (a regular file)") or takes no new files, when the target is a
     *  folder, when its name is too long for the file system or when it was added before. */
    std::string Add(const std::string &target);

    /** Moves every staged file into place, in the order of Add(). Throws vexo::Exception when a
     *  target cannot be replaced (after putting everything back as it was). Publishing twice, or
     *  after Rollback(), is an error. */
    void Publish();

    /** Removes the staged files and staging folders. */
    void Rollback() noexcept;

    /** The targets, in the order added. */
    std::vector<std::string> Targets() const;

    /** `text` (a writer's message) with every staged path replaced by its target and every staging
     *  folder by its target's folder, as the user gave them. */
    std::string ShownText(std::string text) const;

  private:
    struct State;
    std::unique_ptr<State> m_State;
  };
} // namespace vexo

#endif
