#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include <gp_Pnt.hxx>
#include <vtkSmartPointer.h>

#include "platform/LargeArrays.h"

class vtkPolyData;
class TextBlockReader;
class TopoDS_Face;
class TopoDS_Shape;

// One node of a finite-element model: its position, and its place in the model's node list, which
// is how elements refer to it.
class QRNNode : public gp_Pnt {
  public:
    QRNNode() = default;
    QRNNode(double x, double y, double z, int64_t position) : gp_Pnt(x, y, z), index(position) {}
    QRNNode(const QRNNode&) = default;
    QRNNode& operator=(const QRNNode&) = default;
    virtual ~QRNNode() = default;

    int64_t index = 0;     // 0-based position in QRNReader::nodes
    int32_t useCount = 0;  // cell corners of the mesh that refer to the node
};

// One element record: its lower-cased keyword and every integer after it (element number, a further
// identifier, then the node references, counted from 1).
class QRNElement {
  public:
    using Numbers = std::pmr::vector<int64_t>;

    QRNElement() = default;
    // The numbers take their memory from pool.
    explicit QRNElement(std::pmr::memory_resource* pool) : numbers(pool) {}
    QRNElement(const QRNElement&) = default;
    QRNElement(QRNElement&&) = default;
    QRNElement& operator=(const QRNElement&) = default;
    QRNElement& operator=(QRNElement&&) = default;
    virtual ~QRNElement() = default;

    std::string type;
    Numbers numbers;
};

// Reads a QUARN finite-element model (".fe" text): records of a keyword and its tokens, "node"
// records giving the node list by position, every other keyword an element. Reading is all it does;
// the conversions (the mesh here, in QRNReaderMesh.cpp) work on the lists it leaves.
//
// A record ends at its first token directly followed by a line feed ("\r\n" counts as one); where a
// record may begin, "//" line comments and nested "/* */" block comments are skipped. Numbers are
// read with "." as the decimal separator whatever the user's language.
class QRNReader {
    // The memory of the elements' numbers: a model of a million elements would otherwise make a
    // million small blocks, each first touched page by page. Outlives the elements.
    std::unique_ptr<std::pmr::memory_resource> blockSource_;
    std::unique_ptr<std::pmr::monotonic_buffer_resource> numberPool_;

  public:
    QRNReader();
    QRNReader(const QRNReader&) = delete;
    QRNReader& operator=(const QRNReader&) = delete;
    virtual ~QRNReader();

    // Reads the file at path (the bytes the file system holds). 0 when it was read to its end, also
    // when it holds no record; else the system error of the failed open or read, or ECANCELED when
    // blockDone asked to stop; the model is then empty. Called once, on an empty reader.
    int Read(const std::string& path);

    // The next character without consuming it (the pending token's first one when there is one),
    // after consuming white space; EOF at the end of the file or outside Read.
    int PeekChar();
    // The next token (the pending token when there is one); false when there is none.
    bool ReadToken(std::string& token);
    // After a consumed "/*": consumes up to and including its matching "*/" (comments nest), or to
    // the end of the file.
    void SkipBlockComment();

    // The surface mesh of the model: one point per node in node order (single precision), the
    // line elements, triangles and quadrilaterals as cells, and the boundary faces of the solids.
    // Elements of a converted type whose node references lie outside the node list, or that have
    // fewer numbers than their type needs, are skipped and counted in conversionErrors.
    vtkSmartPointer<vtkPolyData> CreateMesh();

    // The model as one compound, in element order: an edge per line element, a planar face per
    // triangle or quadrilateral, and per solid its faces sewn on their own (a closed shell for a whole
    // one). Elements that cannot be made (references outside the node list, too few numbers, coincident
    // or collinear corners, corners off one plane by more than the tolerance) are left out and counted
    // in conversionErrors; a solid none of whose faces could be made adds nothing.
    TopoDS_Shape CreateShape();
    // A planar face bounded by the straight edges a->b->c->a between the nodes at those positions
    // (0-based), whose corners may lie up to 0.1 off one plane. False, with a null face, when none can
    // be made.
    bool MakeTriangleFace(int64_t a, int64_t b, int64_t c, TopoDS_Face& face) const;
    bool MakeQuadFace(int64_t a, int64_t b, int64_t c, int64_t d, TopoDS_Face& face) const;

    // The position in nodes (0-based) of the element's node reference number `reference` (1-based
    // among its references); -1 when the element has too few numbers or the reference names no node.
    int64_t NodePosition(const QRNElement& element, int reference) const;

    // Called after each block of the file with the bytes read so far and the file's size; false
    // stops the read. Lets the caller show progress and honour a cancel while a large file is read.
    std::function<bool(uint64_t done, uint64_t total)> blockDone;

    bool is2D = false;
    int64_t lineColumn = 0;
    // Large lists live in memory that is backed by huge pages where the system has them.
    std::vector<QRNElement, platform::LargeAllocator<QRNElement>> elements;
    std::vector<QRNNode, platform::LargeAllocator<QRNNode>> nodes;
    std::string pendingToken;
    int32_t conversionErrors = 0;  // elements the last conversion had to leave out

  private:
    bool AreNodes(std::initializer_list<int64_t> positions) const;
    // The current block [p_, e_); false at the end of the file (or a failed read, or a stop).
    bool Refill();
    bool NextToken(std::string_view& token);
    void SkipWhite();
    void SkipLineComment();
    // Feeds one character of a block comment; true when it closed the outermost comment.
    bool FeedComment(char c);
    // Skips comments where a record may begin; false at the end of the file.
    bool SkipComments();

    TextBlockReader* blocks_ = nullptr;
    const char* p_ = nullptr;
    const char* e_ = nullptr;
    uint64_t fileSize_ = 0;
    bool stopped_ = false;
    bool pendingEndedByLineFeed_ = false;
    int commentDepth_ = 0;
    char commentPrevious_ = 0;
};
