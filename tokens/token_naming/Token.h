#pragma once

#include <QString>
#include <memory>

namespace Quillmark {

class ShadowEncoder;
class TokenContext;
class TokenType;

// A token: a small polymorphic value that stands for a value known only when it renders.
// Copy it with clone() (or hold it in an AnyToken); a copy has its own fields.
//
// Token types derive from TokenOf<Type, ...> (TokenOf.h), which supplies type(), clone() and
// the parameter coding from the type's field table.
class Token {
public:
    virtual ~Token();

    // The type-level handle: prefix, name, reading.
    virtual const TokenType& type() const = 0;
    // The word that names the token type inside braces, compared case-sensitively.
    const QString& prefix() const;

    // Identity of this token instance; never written into a pattern. Decoding a whole pattern
    // sets it to the token's position in the decoded list.
    qint64 id() const { return m_id; }
    void setId(qint64 id) { m_id = id; }

    // What the token stands for in the context; never fails.
    virtual QString tokenValue(const TokenContext& context) const = 0;

    // Hands the parameter fields, in declared order, to the writer.
    virtual void write(ShadowEncoder& encoder) const = 0;

    virtual std::unique_ptr<Token> clone() const = 0;

protected:
    Token() = default;
    Token(const Token&) = default;
    Token& operator=(const Token&) = default;

    qint64 m_id = 0;
};

} // namespace Quillmark
