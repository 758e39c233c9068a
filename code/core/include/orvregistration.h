#ifndef ORVREGISTRATION_H
#define ORVREGISTRATION_H

#include "orvregistrationbase.h"
#include "orvregistrationkernelbase.h"

namespace orv
{
  namespace core
  {
    /** The spaces of a registration and the kernel types that map between them. */
    template <unsigned int VMovingDimensions, unsigned int VTargetDimensions>
    class DefaultRegistrationTopologyPolicy
    {
    public:
      static constexpr unsigned int MovingDimensions = VMovingDimensions;
      static constexpr unsigned int TargetDimensions = VTargetDimensions;

      using MovingPointType = itk::Point<double, VMovingDimensions>;
      using TargetPointType = itk::Point<double, VTargetDimensions>;
      using DirectKernelType = RegistrationKernelBase<VMovingDimensions, VTargetDimensions>;
      using InverseKernelType = RegistrationKernelBase<VTargetDimensions, VMovingDimensions>;

    protected:
      DefaultRegistrationTopologyPolicy() = default;
      ~DefaultRegistrationTopologyPolicy() = default;
    };

    /** A registration of a moving space into a target space: the direct kernel maps moving points to
     *  target points, the inverse kernel target points back. It owns both kernels. A direction
     *  without kernel maps nothing and is not limited. */
    template <unsigned int VMovingDimensions, unsigned int VTargetDimensions,
              template <unsigned int, unsigned int> class TRegistrationTopologyPolicy = DefaultRegistrationTopologyPolicy>
    class Registration : public RegistrationBase, public TRegistrationTopologyPolicy<VMovingDimensions, VTargetDimensions>
    {
    public:
      using Self = Registration;
      using Superclass = RegistrationBase;
      using Pointer = itk::SmartPointer<Self>;
      using ConstPointer = itk::SmartPointer<const Self>;
      using TopologyPolicyType = TRegistrationTopologyPolicy<VMovingDimensions, VTargetDimensions>;

      itkNewMacro(Self);
      itkTypeMacro(Registration, RegistrationBase);

      using MovingPointType = typename TopologyPolicyType::MovingPointType;
      using TargetPointType = typename TopologyPolicyType::TargetPointType;
      using DirectKernelType = typename TopologyPolicyType::DirectKernelType;
      using InverseKernelType = typename TopologyPolicyType::InverseKernelType;

      unsigned int getMovingDimensions() const override { return VMovingDimensions; }
      unsigned int getTargetDimensions() const override { return VTargetDimensions; }
      bool isTargetRepresentationLimited() const override
      {
        return m_InverseKernel.IsNotNull() && m_InverseKernel->isRepresentationLimited();
      }
      bool isMovingRepresentationLimited() const override
      {
        return m_DirectKernel.IsNotNull() && m_DirectKernel->isRepresentationLimited();
      }

      /** The direct kernel's mapping; on failure `out` is all zeros. */
      virtual bool mapMovingPoint(const MovingPointType &in, TargetPointType &out) const
      {
        if (m_DirectKernel.IsNotNull() && m_DirectKernel->doMapPoint(in, out))
          return true;
        out.Fill(0.0);
        return false;
      }

      /** The inverse kernel's mapping; on failure `out` is all zeros. */
      virtual bool mapTargetPoint(const TargetPointType &in, MovingPointType &out) const
      {
        if (m_InverseKernel.IsNotNull() && m_InverseKernel->doMapPoint(in, out))
          return true;
        out.Fill(0.0);
        return false;
      }

      /** Replaces the direct kernel (null allowed) and marks the registration modified. */
      virtual void assignDirectKernel(const DirectKernelType *kernel)
      {
        m_DirectKernel = kernel;
        this->Modified();
      }

      /** Replaces the inverse kernel (null allowed) and marks the registration modified. */
      virtual void assignInverseKernel(const InverseKernelType *kernel)
      {
        m_InverseKernel = kernel;
        this->Modified();
      }

      const DirectKernelType *getDirectKernel() const { return m_DirectKernel.GetPointer(); }
      const InverseKernelType *getInverseKernel() const { return m_InverseKernel.GetPointer(); }

    protected:
      Registration() = default;
      ~Registration() override = default;

    private:
      // Declared in this order, so that the inverse kernel is released first.
      typename DirectKernelType::ConstPointer m_DirectKernel;
      typename InverseKernelType::ConstPointer m_InverseKernel;
    };
  } // namespace core
} // namespace orv

#endif
