#!/usr/bin/env python3
"""Reference results for the decimal differential test, by Python's decimal
module: reads lines "a b" of decimal text, writes for each the line
"sum difference product quotient comparison" in the normal form of the
system's numbers.  The quotient has 16 fraction digits, more when the
dividend has the larger scale, rounded half to even; "error" for a division
of a non-zero number by zero.

usage: decimal_reference.py INPUT OUTPUT
"""
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN, localcontext


def normal(d):
    if d == 0:
        return "0"
    s = format(d, "f")
    sign = "-" if s.startswith("-") else ""
    s = s.lstrip("-")
    if "." in s:
        s = s.rstrip("0").rstrip(".")
    whole, _, frac = s.partition(".")
    whole = whole.lstrip("0")
    return sign + whole + ("." + frac if frac else "")


def scale(d):
    exp = d.normalize().as_tuple().exponent
    return -exp if exp < 0 else 0


def main():
    src, dst = sys.argv[1], sys.argv[2]
    with localcontext(Context(prec=300, rounding=ROUND_HALF_EVEN)), open(src) as f, open(dst, "w") as out:
        for line in f:
            a_text, b_text = line.split()
            a, b = Decimal(a_text), Decimal(b_text)
            if a == 0:
                quotient = "0"
            elif b == 0:
                quotient = "error"
            else:
                places = 16 + max(0, scale(a) - scale(b))
                q = (a / b).quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_EVEN)
                quotient = normal(q)
            cmp = (a > b) - (a < b)
            out.write(f"{normal(a + b)} {normal(a - b)} {normal(a * b)} {quotient} {cmp}\n")


if __name__ == "__main__":
    main()
