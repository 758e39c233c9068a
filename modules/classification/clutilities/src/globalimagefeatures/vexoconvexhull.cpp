// The convex hull of a mesh's points by Qhull. In a file of its own: Qhull's headers define macros
// (True, False, coordT, ...) that no other header should see.
#include "vexoenclosingshapes.h"

#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "vexoexception.h"

extern "C"
{
#include <libqhull_r/libqhull_r.h>
#include <libqhull_r/geom_r.h>
}

namespace vexo
{
  namespace
  {
    /** Qhull's messages, kept in memory: a failure is reported as an exception, never on stderr. */
    class MessageStream
    {
    public:
      MessageStream() : m_File(open_memstream(&m_Text, &m_Size))
      {
        if (m_File == nullptr)
          vexoThrow() << ConvexHullFailedText << "no stream for its messages";
      }
      MessageStream(const MessageStream &) = delete;
      MessageStream &operator=(const MessageStream &) = delete;
      ~MessageStream()
      {
        std::fclose(m_File);
        std::free(m_Text);
      }
      FILE *File() const { return m_File; }
      std::string Text()
      {
        std::fflush(m_File);
        return m_Text != nullptr ? std::string(m_Text, m_Size) : std::string();
      }

    private:
      char *m_Text = nullptr;
      std::size_t m_Size = 0;
      FILE *m_File;
    };

    /** One Qhull run; its memory is released with the object. */
    class Qhull
    {
    public:
      explicit Qhull(FILE *messages) { qh_zero(&m_Qh, messages); }
      Qhull(const Qhull &) = delete;
      Qhull &operator=(const Qhull &) = delete;
      ~Qhull()
      {
        qh_freeqhull(&m_Qh, !qh_ALL);
        int longMemory = 0, totalLongMemory = 0;
        qh_memfreeshort(&m_Qh, &longMemory, &totalLongMemory);
      }
      qhT *get() { return &m_Qh; }

    private:
      qhT m_Qh;
    };
  } // namespace

  ConvexHull ComputeConvexHull(vtkPolyData *mesh)
  {
    ConvexHull hull;
    hull.surface = vtkSmartPointer<vtkPolyData>::New();
    auto triangles = vtkSmartPointer<vtkCellArray>::New();
    hull.surface->SetPoints(mesh->GetPoints() != nullptr ? mesh->GetPoints() : vtkSmartPointer<vtkPoints>::New().GetPointer());
    hull.surface->SetPolys(triangles);

    const vtkIdType count = mesh->GetNumberOfPoints();
    if (count < 4)
      return hull;
    std::vector<coordT> points(static_cast<std::size_t>(3 * count));
    for (vtkIdType i = 0; i < count; ++i)
      mesh->GetPoint(i, &points[static_cast<std::size_t>(3 * i)]);

    MessageStream messages;
    Qhull run(messages.File());
    qhT *qh = run.get();
    // "Qt": the merged facets of coplanar points come out as triangles. No option draws random
    // numbers, so the same points give the same hull.
    char command[] = "qhull Qt";
    const int status =
      qh_new_qhull(qh, 3, static_cast<int>(count), points.data(), False, command, nullptr, messages.File());
    if (status == qh_ERRsingular)
      return hull;
    if (status != qh_ERRnone)
      vexoThrow() << ConvexHullFailedText << messages.Text();

    // Qhull reports its errors by a jump to qh->errexit, which qh_new_qhull has left: set it again
    // (no C++ object is made between here and any jump).
    if (setjmp(qh->errexit) == 0)
    {
      qh->NOerrexit = False;
      qh_getarea(qh, qh->facet_list);
      qh->NOerrexit = True;
    }
    else
    {
      qh->NOerrexit = True;
      vexoThrow() << ConvexHullFailedText << messages.Text();
    }
    hull.volume = qh->totvol;
    hull.area = qh->totarea;
    facetT *facet;
    FORALLfacets
    {
      vtkIdType ids[3];
      int corners = 0;
      vertexT *vertex, **vertexp;
      FOREACHvertex_(facet->vertices)
      {
        if (corners < 3)
          ids[corners] = qh_pointid(qh, vertex->point);
        ++corners;
      }
      if (corners != 3)
        vexoThrow() << ConvexHullFailedText << "a facet of " << corners << " corners after triangulation";
      // Qhull's vertex order says nothing of the side: the facet's outward normal does.
      double p[3][3];
      for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
          p[k][c] = points[static_cast<std::size_t>(3 * ids[k] + c)];
      const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
      const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
      const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      if (n[0] * facet->normal[0] + n[1] * facet->normal[1] + n[2] * facet->normal[2] < 0)
        std::swap(ids[1], ids[2]);
      triangles->InsertNextCell(3, ids);
    }
    return hull;
  }
} // namespace vexo
