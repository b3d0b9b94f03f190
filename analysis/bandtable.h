// The kernel table of a form built on Ops (bandkernel_generic.h): R rows of
// C vectors updated together, groups of GR rows of GC vectors. Each form's
// file includes this after its target setting is popped, inside the same
// unnamed namespace: every table is filled on any processor (the choice of
// a form and its tests read them all), so the code that fills it must not
// take the form's instructions; the kernels it points to keep their set.
template <class Ops, int R, int C, int GR, int GC>
Kernels genericKernels(const char* family) {
  return {family,
          R,
          GR,
          RowsKernel<Ops, R, C>::all,
          AboveKernel<Ops, GR, GC>::finish,
          AboveKernel<Ops, GR, GC>::above,
          updateLoop,
          reducedLoop,
          eliminateLanes<Ops>,
          eliminateRowsLanes<Ops>,
          productSumsLoop};
}
