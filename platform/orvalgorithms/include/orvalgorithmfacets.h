#ifndef ORVALGORITHMFACETS_H
#define ORVALGORITHMFACETS_H

// What a registration algorithm may offer beside RegistrationAlgorithmBase: callers find a facet
// by dynamic cast of the algorithm. The queries of a running algorithm come from other threads
// (a view's progress display, a stop request): an algorithm answers them without locks of its own
// that its work may hold.

namespace orv
{
  namespace algorithm
  {
    namespace facet
    {
      /** An algorithm that works in iterations and counts them. */
      class IterativeAlgorithmInterface
      {
      public:
        using IterationCountType = unsigned long;

        virtual ~IterativeAlgorithmInterface();

        /** Whether the algorithm counts its iterations (getCurrentIteration is meaningful). */
        virtual bool hasIterationCount() const = 0;
        /** Whether the algorithm stops after a maximum number of iterations. */
        virtual bool hasMaxIterationCount() const = 0;
        /** That maximum; 0 without one. */
        virtual IterationCountType getMaxIterations() const = 0;
        /** The iteration the running algorithm is in (1 for the first); 0 before the first. */
        virtual IterationCountType getCurrentIteration() const = 0;

      protected:
        IterativeAlgorithmInterface() = default;
      };

      /** An algorithm that registers at several resolution levels, coarse to fine. */
      class MultiResRegistrationAlgorithmInterface
      {
      public:
        using ResolutionLevelCountType = unsigned long;

        virtual ~MultiResRegistrationAlgorithmInterface();

        /** Whether the algorithm counts its levels (getCurrentLevel is meaningful). */
        virtual bool hasLevelCount() const = 0;
        /** The number of resolution levels. */
        virtual ResolutionLevelCountType getResolutionLevels() const = 0;
        /** The level the running algorithm is at (1 for the coarsest); 0 before the first. */
        virtual ResolutionLevelCountType getCurrentLevel() const = 0;

      protected:
        MultiResRegistrationAlgorithmInterface() = default;
      };

      /** An algorithm that can be asked to end its work early; it then returns the registration
       *  it has reached. Both operations may be called from any thread while the algorithm runs. */
      class StoppableAlgorithmInterface
      {
      public:
        virtual ~StoppableAlgorithmInterface();

        /** Whether a stop request would be heeded now. */
        virtual bool isStoppable() const = 0;
        /** Asks the algorithm to stop; true when the request was taken. */
        virtual bool stopAlgorithm() = 0;

      protected:
        StoppableAlgorithmInterface() = default;
      };
    } // namespace facet
  } // namespace algorithm
} // namespace orv

#endif
