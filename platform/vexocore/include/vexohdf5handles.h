#ifndef VEXOHDF5HANDLES_H
#define VEXOHDF5HANDLES_H

// The HDF5 handles of the checks that read HDF5 files before a library does (the forest file's,
// the HDF5 file check). Header only; the includer links Debian's HDF5.

#include <hdf5.h>

namespace vexo
{
  /** An HDF5 identifier closed with the object. */
  class HDF5Id
  {
  public:
    HDF5Id(hid_t id, herr_t (*close)(hid_t)) : m_Id(id), m_Close(close) {}
    ~HDF5Id()
    {
      if (m_Id >= 0)
        m_Close(m_Id);
    }
    HDF5Id(HDF5Id &&other) noexcept : m_Id(other.m_Id), m_Close(other.m_Close) { other.m_Id = -1; }
    HDF5Id(const HDF5Id &) = delete;
    HDF5Id &operator=(const HDF5Id &) = delete;
    hid_t Get() const { return m_Id; }
    bool IsValid() const { return m_Id >= 0; }

  private:
    hid_t m_Id;
    herr_t (*m_Close)(hid_t);
  };

  /** Turns off HDF5's printing of its error stack while alive; failures are reported by the
   *  exceptions of the code that sees them. */
  class QuietHDF5
  {
  public:
    QuietHDF5()
    {
      H5Eget_auto2(H5E_DEFAULT, &m_Function, &m_Data);
      H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    }
    ~QuietHDF5() { H5Eset_auto2(H5E_DEFAULT, m_Function, m_Data); }
    QuietHDF5(const QuietHDF5 &) = delete;
    QuietHDF5 &operator=(const QuietHDF5 &) = delete;

  private:
    H5E_auto2_t m_Function = nullptr;
    void *m_Data = nullptr;
  };
} // namespace vexo

#endif
