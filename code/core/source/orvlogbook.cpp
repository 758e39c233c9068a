/*
 * Provides the process-wide logbook as static functions over one shared implementation. The first
 * message creates that implementation, and later configuration changes usually build a modified
 * clone and swap it in, so that threads still writing keep a complete object. Messages pass a
 * check of the current mode before they reach the implementation's logger. Two mutexes guard the
 * shared state, and where both are needed, _testMutex is taken before _initMutex. The
 * implementation and mode can also be handed over through a synchronization object.
 */
#include "orvlogbook.h"

#include "orvexceptionobject.h"
#include "orvlogbookimplementation.h"
#include "orvmetaproperty.h"

namespace orv
{
  namespace core
  {
    using PriorityLevel = itk::LoggerBase::PriorityLevelEnum;

    std::atomic<Logbook::PriorityLevelType> Logbook::_currentPriorityLevel{PriorityLevel::INFO};
    std::string Logbook::_defaultFilename = "Orvane.log";
    // Held for the whole of a creation or replacement, and also guards _defaultFilename.
    std::mutex Logbook::_testMutex;
    // Guards the pointer for quick readers. Writers of _spLoggerImpl hold both mutexes, so holding
    // either one is enough to read it.
    std::mutex Logbook::_initMutex;
    itk::SmartPointer<LogbookImplementation> Logbook::_spLoggerImpl;

    namespace
    {
      // isInitialized is asked while the mutexes are held (the logbook's own throw site).
      std::atomic<bool> initialized{false};

      const char *const ImplementationKey = "Logbook_Impl";
      const char *const PriorityKey = "Logbook_Priority";
    } // namespace

    // The returned smart pointer keeps the implementation alive after the lock is released, even
    // if another thread swaps it out meanwhile.
    LogbookImplementation::Pointer Logbook::currentImplementation()
    {
      std::lock_guard<std::mutex> lock(_initMutex);
      return _spLoggerImpl;
    }

    void Logbook::write(PriorityLevelType level, const std::string &message)
    {
      LogbookImplementation::Pointer implementation = currentImplementation();
      if (implementation.IsNull())
      {
        initializeLogger();
        implementation = currentImplementation();
        // Another thread may have swapped in a null implementation since the creation; the message
        // is then dropped.
        if (implementation.IsNull())
          return;
      }
      // Building from c_str() gives the logger a separate string, which ends at the first null
      // character.
      implementation->getLogger().Write(level, std::string(message.c_str()));
    }

    void Logbook::error(const std::string &message) { write(PriorityLevel::CRITICAL, message); }

    void Logbook::critical(const std::string &message) { write(PriorityLevel::CRITICAL, message); }

    void Logbook::fatal(const std::string &message) { write(PriorityLevel::FATAL, message); }

    // Warnings and infos are dropped only in critical mode, whereas errors and fatal messages are
    // passed on in each mode.
    void Logbook::warning(const std::string &message)
    {
      if (getLogbookMode() != PriorityLevel::CRITICAL)
        write(PriorityLevel::WARNING, message);
    }

    void Logbook::info(const std::string &message)
    {
      if (getLogbookMode() != PriorityLevel::CRITICAL)
        write(PriorityLevel::INFO, message);
    }

    void Logbook::debug(const std::string &message)
    {
      if (getLogbookMode() == PriorityLevel::DEBUG)
        write(PriorityLevel::DEBUG, message);
    }

    // The mode is stored even when no implementation exists yet, since the functions above check
    // it before anything is created.
    void Logbook::setLogbookMode(PriorityLevelType level)
    {
      LogbookImplementation::Pointer implementation = currentImplementation();
      if (implementation.IsNotNull())
        implementation->setPriorityLevel(level);
      _currentPriorityLevel = level;
    }

    void Logbook::setLogbookToCriticalMode() { setLogbookMode(PriorityLevel::CRITICAL); }

    void Logbook::setLogbookToDebugMode() { setLogbookMode(PriorityLevel::DEBUG); }

    void Logbook::setLogbookToInfoMode() { setLogbookMode(PriorityLevel::INFO); }

    Logbook::PriorityLevelType Logbook::getLogbookMode() { return _currentPriorityLevel.load(); }

    bool Logbook::isInitialized() { return initialized.load(); }

    void Logbook::flush()
    {
      LogbookImplementation::Pointer implementation = currentImplementation();
      if (implementation.IsNotNull())
        implementation->getLogger().Flush();
    }

    void Logbook::initializeLogger()
    {
      std::lock_guard<std::mutex> testLock(_testMutex);
      // Checked under the lock: of two threads that both found no logbook, the second waits and
      // then finds the one made by the first.
      if (_spLoggerImpl.IsNotNull())
        return;
      // From here on, calling write() on this thread would lock _initMutex a second time, so
      // nothing below may log through the public functions.
      std::lock_guard<std::mutex> initLock(_initMutex);
      LogbookImplementation::Pointer implementation = LogbookImplementation::New();
      bool onStandardError = false;
      try
      {
        implementation->initializeOutputs(_defaultFilename);
      }
      catch (const ExceptionObject &)
      {
        // A program in a read-only folder still runs, and its own errors still reach the user.
        implementation->initializeStandardErrorOutput();
        onStandardError = true;
      }
      _spLoggerImpl = implementation;
      initialized = true;
      // The warning waits until the implementation is in place and goes straight to its logger,
      // because write() would need the mutex held here.
      if (onStandardError)
        implementation->getLogger().Write(
          PriorityLevel::WARNING,
          "Cannot open the logbook file \"" + _defaultFilename + "\"; the logbook writes to standard error.\n");
    }

    void Logbook::swapImplementations(LogbookImplementation *implementation)
    {
      // Declared outside the inner block, so that it outlives both locks.
      LogbookImplementation::Pointer previous;
      {
        std::lock_guard<std::mutex> testLock(_testMutex);
        std::lock_guard<std::mutex> initLock(_initMutex);
        previous = _spLoggerImpl;
        _spLoggerImpl = implementation;
        initialized = implementation != nullptr;
      }
      // The replaced implementation ends (writes its queue, stops its thread) outside the locks.
    }

    // Builds a successor from the current implementation and puts it in place as one step for
    // other configuration changes. If make throws, the current implementation stays and the
    // exception reaches the caller.
    void Logbook::replaceImplementation(
      const std::function<LogbookImplementation::Pointer(LogbookImplementation &)> &make)
    {
      LogbookImplementation::Pointer previous;
      for (;;)
      {
        {
          std::lock_guard<std::mutex> testLock(_testMutex);
          if (_spLoggerImpl.IsNotNull())
          {
            // make runs with only _testMutex held. It may therefore log, for example when a new
            // log file cannot be opened, but it must not start another replacement.
            LogbookImplementation::Pointer next = make(*_spLoggerImpl);
            std::lock_guard<std::mutex> initLock(_initMutex);
            previous = _spLoggerImpl;
            _spLoggerImpl = next;
            initialized = true;
            break;
          }
        }
        // Nothing to clone yet: create it without the lock, which initializeLogger takes itself,
        // then try again.
        initializeLogger();
      }
      // `previous` ends here, outside the locks.
    }

    // Before the logbook exists only the name is stored, and the file is opened on first use.
    // Afterwards the logbook moves to the new file at once.
    void Logbook::setDefaultLogFileName(const std::string &name)
    {
      if (isInitialized())
      {
        {
          std::lock_guard<std::mutex> testLock(_testMutex);
          if (name == _defaultFilename)
            return;
        }
        orvLogDebugStaticMacro("Attempt to change logbook default file. New file name: " << name);
        replaceImplementation([&name](LogbookImplementation &current) {
          // If the file cannot be opened, clone throws before the name is assigned, so the old
          // name and the old implementation both remain.
          LogbookImplementation::Pointer next = current.clone(name);
          // Still under _testMutex: the name changes with the implementation.
          _defaultFilename = name;
          return next;
        });
        return;
      }
      std::lock_guard<std::mutex> testLock(_testMutex);
      _defaultFilename = name;
    }

    void Logbook::addAdditionalLogOutput(itk::LogOutput *output)
    {
      if (!isInitialized())
        initializeLogger();
      orvLogDebugStaticMacro("Add output to logbook. Output: " << (output ? output->GetNameOfClass() : "(null)"));
      // The output is added to the clone, not to the implementation that other threads may be
      // using.
      replaceImplementation([output](LogbookImplementation &current) {
        LogbookImplementation::Pointer next = current.clone();
        next->addAdditionalLogOutput(output);
        return next;
      });
    }

    void Logbook::attachITKOutputWindow()
    {
      if (!isInitialized())
        initializeLogger();
      orvLogDebugStaticMacro("Attached itk ouput window to Orvane logbook");
      std::lock_guard<std::mutex> testLock(_testMutex);
      std::lock_guard<std::mutex> initLock(_initMutex);
      if (_spLoggerImpl.IsNotNull())
        _spLoggerImpl->attachITKOutputWindow();
    }

    // emplace keeps entries that are already there, so a reused synchronization object is not
    // updated.
    void Logbook::getSynchronization(deployment::SyncObject &sync)
    {
      sync._properties.emplace(ImplementationKey,
                               SmartMetaProperty<LogbookImplementation>::New(currentImplementation()).GetPointer());
      sync._properties.emplace(PriorityKey, MetaProperty<PriorityLevelType>::New(getLogbookMode()).GetPointer());
    }

    // Without a usable implementation entry nothing changes, and the priority entry is ignored
    // too.
    void Logbook::setSynchronization(const deployment::SyncObject &sync)
    {
      const auto implementationEntry = sync._properties.find(ImplementationKey);
      if (implementationEntry == sync._properties.end())
        return;
      LogbookImplementation *implementation = nullptr;
      if (!unwrapCastedMetaProperty(implementationEntry->second.GetPointer(), implementation))
        return;
      // Skipped when both sides already share the implementation, as there is nothing to replace.
      if (implementation != currentImplementation().GetPointer())
        swapImplementations(implementation);

      const auto priorityEntry = sync._properties.find(PriorityKey);
      PriorityLevelType level = PriorityLevel::INFO;
      // Only the stored mode changes here; the adopted implementation keeps the level its logger
      // already has.
      if (priorityEntry != sync._properties.end() && unwrapMetaProperty(priorityEntry->second.GetPointer(), level))
        _currentPriorityLevel = level;
    }

    void Logbook::deSynchronize()
    {
      orvLogInfoStaticMacro("Attempt to desync logbook.");
      if (!isInitialized())
        initializeLogger();
      // Cloning with a file name gives the logbook its own logger and default stream, while
      // additional outputs stay shared with the previous implementation.
      replaceImplementation([](LogbookImplementation &current) { return current.clone(_defaultFilename); });
    }
  } // namespace core
} // namespace orv
