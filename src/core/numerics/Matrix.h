#pragma once
// Small dense containers: CMatrix, one separately allocated array per row, and CVector, with the
// few operations the iterative principal-component routines need. Neither copies, shares or
// counts references (copying is not supported); CSharedMatrix is the shared, reference-counted
// alternative. No operation checks an index or a shape.
//
// New storage is value-initialised (zeros, false), so a new or reallocated container never holds
// indeterminate values; callers still write every element they read.

#include <cfloat>
#include <cmath>
#include <type_traits>
#include <utility>

template <typename T>
class CVector;

template <typename T>
class CMatrix {
public:
    // Empty when rows is 0 (or negative); otherwise rows x cols, copied from source when given.
    explicit CMatrix(int rows = 0, int cols = 0, T* const* source = nullptr)
    {
        if (rows > 0)
            Create(rows, cols, source);
    }
    CMatrix(const CMatrix&) = delete;
    CMatrix& operator=(const CMatrix&) = delete;
    virtual ~CMatrix() { Free(); }

    // Allocates the row table and each row; copies every element from init (a row table of the
    // same shape) when given. Storage held before is freed first.
    void Create(int rows, int cols, T* const* init = nullptr)
    {
        Free();
        if (rows <= 0)
            return;
        if (cols < 0)
            cols = 0;
        T** table = new T*[static_cast<std::size_t>(rows)]();
        try {
            for (int i = 0; i < rows; ++i) {
                table[i] = new T[static_cast<std::size_t>(cols)]();
                if (init)
                    for (int j = 0; j < cols; ++j)
                        table[i][j] = init[i][j];
            }
        } catch (...) {
            for (int i = 0; i < rows; ++i)
                delete[] table[i];
            delete[] table;
            throw;
        }
        m_ppRows = table;
        m_nRows = rows;
        m_nCols = cols;
    }

    // Frees every row, then the row table; the sizes become 0.
    void Free()
    {
        if (m_ppRows) {
            for (int i = 0; i < m_nRows; ++i)
                delete[] m_ppRows[i];
            delete[] m_ppRows;
        }
        m_ppRows = nullptr;
        m_nRows = 0;
        m_nCols = 0;
    }

    // Nothing when the shape is unchanged (contents kept); otherwise new storage (contents lost).
    void Resize(int rows, int cols)
    {
        if (rows == m_nRows && cols == m_nCols)
            return;
        Free();
        Create(rows, cols);
    }

    // Exchanges storage and shape with other (no element is copied).
    void Swap(CMatrix& other) noexcept
    {
        std::swap(m_ppRows, other.m_ppRows);
        std::swap(m_nRows, other.m_nRows);
        std::swap(m_nCols, other.m_nCols);
    }

    // Sets every element to T() (0, false).
    void Clear()
    {
        for (int i = 0; i < m_nRows; ++i)
            for (int j = 0; j < m_nCols; ++j)
                m_ppRows[i][j] = T();
    }

    T* GetRow(int r) { return m_ppRows[r]; }
    const T* GetRow(int r) const { return m_ppRows[r]; }
    T* operator[](int r) { return m_ppRows[r]; }
    const T* operator[](int r) const { return m_ppRows[r]; }
    int GetNumRows() const { return m_nRows; }
    int GetNumCols() const { return m_nCols; }

    // this[i][j] -= other[i][j] over this matrix's rows and columns.
    void Subtract(const CMatrix& other)
        requires std::is_floating_point_v<T>
    {
        for (int i = 0; i < m_nRows; ++i)
            for (int j = 0; j < m_nCols; ++j)
                m_ppRows[i][j] -= other.m_ppRows[i][j];
    }
    CMatrix& operator-=(const CMatrix& other)
        requires std::is_floating_point_v<T>
    {
        Subtract(other);
        return *this;
    }

    // out (resized to rows) = this x v, each sum in the element type from 0.
    void MultiplyVector(const CVector<T>& v, CVector<T>& out) const
        requires std::is_floating_point_v<T>
    {
        out.Resize(m_nRows);
        for (int i = 0; i < m_nRows; ++i) {
            T s = T(0);
            for (int j = 0; j < m_nCols; ++j)
                s += m_ppRows[i][j] * v[j];
            out[i] = s;
        }
    }

    // Subtracts from each column its mean (summed in double, subtracted as a float).
    void CentreColumns()
        requires std::is_floating_point_v<T>
    {
        for (int j = 0; j < m_nCols; ++j) {
            const T mean = static_cast<T>(ColumnMean(j));
            for (int i = 0; i < m_nRows; ++i)
                m_ppRows[i][j] -= mean;
        }
    }

    // Each column becomes (x - mean) / standard deviation (divisor rows - 1), computed in double.
    // A deviation of at most the double epsilon counts as 1.0, so a constant column becomes 0;
    // so does a single row, whose deviation cannot be formed.
    void StandardiseColumns()
        requires std::is_floating_point_v<T>
    {
        for (int j = 0; j < m_nCols; ++j) {
            const double mean = ColumnMean(j);
            double ss = 0.0;
            for (int i = 0; i < m_nRows; ++i) {
                const double d = static_cast<double>(m_ppRows[i][j]) - mean;
                ss += d * d;
            }
            double sd = m_nRows > 1 ? std::sqrt(ss / (m_nRows - 1)) : 1.0;
            if (sd <= DBL_EPSILON)
                sd = 1.0;
            for (int i = 0; i < m_nRows; ++i)
                m_ppRows[i][j] = static_cast<T>((static_cast<double>(m_ppRows[i][j]) - mean) / sd);
        }
    }

private:
    double ColumnMean(int j) const
    {
        double sum = 0.0;
        for (int i = 0; i < m_nRows; ++i)
            sum += m_ppRows[i][j];
        return m_nRows ? sum / m_nRows : 0.0;
    }

    T** m_ppRows = nullptr;   // one array of m_nCols elements per row; null when empty
    int m_nRows = 0;
    int m_nCols = 0;
};

template <typename T>
class CVector {
public:
    // Empty when n is below 1.
    explicit CVector(int n = 0)
    {
        if (n >= 1)
            Create(n);
    }
    CVector(const CVector&) = delete;
    CVector& operator=(const CVector&) = delete;
    virtual ~CVector() { Free(); }

    // Allocates n elements and copies n values from init when given. Storage held before is
    // freed first.
    void Create(int n, const T* init = nullptr)
    {
        Free();
        if (n <= 0)
            return;
        T* data = new T[static_cast<std::size_t>(n)]();
        if (init)
            for (int i = 0; i < n; ++i)
                data[i] = init[i];
        m_pData = data;
        m_nSize = n;
    }

    void Free()
    {
        delete[] m_pData;
        m_pData = nullptr;
        m_nSize = 0;
    }

    // Nothing when n equals the size (contents kept); otherwise new storage (contents lost).
    void Resize(int n)
    {
        if (n == m_nSize)
            return;
        Free();
        Create(n);
    }

    T& operator[](int i) { return m_pData[i]; }
    const T& operator[](int i) const { return m_pData[i]; }
    int GetSize() const { return m_nSize; }

    // Euclidean length: squares in the element type, summed and rooted in double.
    double Norm() const
        requires std::is_floating_point_v<T>
    {
        double sum = 0.0;
        for (int i = 0; i < m_nSize; ++i) {
            const T sq = m_pData[i] * m_pData[i];
            sum += static_cast<double>(sq);
        }
        return std::sqrt(sum);
    }

    // out (resized to size x w.size) [i][j] = this[i] x w[j].
    void OuterProduct(const CVector& w, CMatrix<T>& out) const
        requires std::is_floating_point_v<T>
    {
        out.Resize(m_nSize, w.m_nSize);
        for (int i = 0; i < m_nSize; ++i)
            for (int j = 0; j < w.m_nSize; ++j)
                out[i][j] = m_pData[i] * w.m_pData[j];
    }

    // out (resized to M's columns) [j] = sum over i below this vector's size of M[i][j] x this[i],
    // each sum in the element type from 0.
    void MultiplyMatrix(const CMatrix<T>& m, CVector& out) const
        requires std::is_floating_point_v<T>
    {
        const int cols = m.GetNumCols();
        out.Resize(cols);
        for (int j = 0; j < cols; ++j) {
            T s = T(0);
            for (int i = 0; i < m_nSize; ++i)
                s += m[i][j] * m_pData[i];
            out[j] = s;
        }
    }

private:
    T* m_pData = nullptr;   // null when empty
    int m_nSize = 0;
};
