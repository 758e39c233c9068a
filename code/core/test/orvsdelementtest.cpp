/*
 * Tests of the element tree for structured data and of the interface that turns objects into such
 * elements and back. An element has a tag, a value, named attributes and an ordered list of sub
 * elements, which it shares by pointer. The tests cover failing calls, sharing and copying,
 * recursive attribute changes, searching and printing. The failing calls are listed in a table, so
 * that each is checked for its exception, its message and an unchanged element.
 */
#include "orvcoretesthelpers.h"
#include "orvexceptionobject.h"
#include "orvsdelement.h"
#include "orvsdstreaminginterface.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using orv::structuredData::Element;

namespace
{
  // Gives an element "p" with the sub elements c0, c1 and so on; the numbered tags let a test read
  // the order back.
  Element::Pointer WithChildren(unsigned int count)
  {
    Element::Pointer parent = Element::createElement("p", "");
    for (unsigned int i = 0; i < count; ++i)
      parent->addSubElement(Element::createElement("c" + std::to_string(i), ""));
    return parent;
  }

  // Writes the address the way a stream prints a plain pointer, to match the one in the exception
  // text.
  std::string Address(const Element *element)
  {
    std::ostringstream text;
    text << static_cast<const void *>(element);
    return text.str();
  }
} // namespace

TEST(Element, FailedOperationsReportTheirCaseAndChangeNothing)
{
  // One failing call: the number of sub elements to start with, the call itself, and the exception
  // class and message it must give.
  struct Case
  {
    const char *label;
    unsigned int children;
    std::function<void(Element &)> operation;
    const char *exceptionClass;
    std::string message;
  };
  const std::string insertRange = "Error. Cannot insert element. Passed index is out of sub elements vector range. Index: ";
  const std::string insertNull = "Error. Cannot insert new element. Passed element pointer is NULL.";
  // An index equal to the count is refused, so inserting by index cannot append; inserting before
  // the end iterator can. The explicit SubElementIndexType selects the overload that takes an
  // index.
  const Case cases[] = {
    {"insert at the count", 3, [](Element &e) { e.insertSubElement(Element::New(), Element::SubElementIndexType(3)); },
     "orv::OutOfRangeException", insertRange + "3; vector size: 3"},
    {"insert into an element without sub elements", 0,
     [](Element &e) { e.insertSubElement(Element::New(), Element::SubElementIndexType(0)); }, "orv::OutOfRangeException",
     insertRange + "0; vector size: 0"},
    // The index is tested first: an out-of-range index with a null pointer reports the index.
    {"insert null at an index out of range", 3,
     [](Element &e) { e.insertSubElement(nullptr, Element::SubElementIndexType(5)); }, "orv::OutOfRangeException",
     insertRange + "5; vector size: 3"},
    {"insert null at a valid index", 3, [](Element &e) { e.insertSubElement(nullptr, Element::SubElementIndexType(1)); },
     "orv::ExceptionObject", insertNull},
    {"insert null before an iterator", 3, [](Element &e) { e.insertSubElement(nullptr, e.getSubElementEnd()); },
     "orv::ExceptionObject", insertNull},
    {"add null", 3, [](Element &e) { e.addSubElement(nullptr); }, "orv::ExceptionObject",
     "Error. Cannot add new element. Passed element pointer is NULL."},
    {"get past the end", 3, [](Element &e) { e.getSubElement(3); }, "orv::OutOfRangeException",
     "Error. Cannot get element. Passed index is out of sub elements vector range. Index: 3; vector size: 3"},
    {"get past the end, const", 2, [](Element &e) { static_cast<const Element &>(e).getSubElement(7); },
     "orv::OutOfRangeException",
     "Error. Cannot get element. Passed index is out of sub elements vector range. Index: 7; vector size: 2"},
    {"remove past the end", 3, [](Element &e) { e.removeSubElement(Element::SubElementIndexType(3)); },
     "orv::OutOfRangeException",
     "Error. Cannot remove element. Passed index is out of sub elements vector range. Index: 3; vector size: 3"},
    {"missing attribute", 3, [](Element &e) { e.getAttribute("x"); }, "orv::MissingIdentifierException",
     "Error. Requested attribute does not exist. Attribute name: x"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    Element::Pointer element = WithChildren(c.children);
    // One known attribute, so that the check after the failure has something to lose.
    element->setAttribute("a", "1");
    try
    {
      c.operation(*element);
      ADD_FAILURE() << "no exception";
    }
    catch (const orv::core::ExceptionObject &e)
    {
      // The class name is compared because the handler also catches derived exceptions, such as
      // the one for a range error.
      EXPECT_STREQ(c.exceptionClass, e.GetNameOfClass());
      EXPECT_EQ("Exception: Element(" + Address(element) + "): " + c.message, e.GetDescription());
      EXPECT_STREQ("code/core/source/orvsdelement.cpp", e.GetFile());
    }
    // Runs after every case: a refused call must leave both the sub elements and the attributes as
    // they were.
    EXPECT_EQ(c.children, element->getSubElementsCount());
    EXPECT_EQ(std::vector<std::string>{"a"}, element->getAttributeNames());
  }
}

TEST(Element, SubElementsAreSharedAndCloneCopiesThem)
{
  Element::Pointer parent = WithChildren(3);
  // The new element gets index 3, after c0, c1 and c2 at 0 to 2, and that index is returned.
  EXPECT_EQ(3u, parent->addSubElement(Element::createElement("d", "")));

  Element::Pointer shared = Element::createElement("s", "old");
  Element::Pointer twice = Element::New();
  twice->addSubElement(shared);
  // The same element may be added twice. Both entries then point to one object, so a change
  // through one shows in the other.
  twice->addSubElement(shared);
  ASSERT_EQ(2u, twice->getSubElementsCount());
  EXPECT_EQ(twice->getSubElement(0), twice->getSubElement(1));
  twice->getSubElement(0)->setValue("new");
  EXPECT_EQ("new", twice->getSubElement(1)->getValue());

  // The copy is deep and made entry by entry: the one shared element becomes two separate ones,
  // each with the current value.
  Element::Pointer copy = twice->clone();
  ASSERT_EQ(2u, copy->getSubElementsCount());
  EXPECT_NE(copy->getSubElement(0), copy->getSubElement(1));
  EXPECT_NE(shared.GetPointer(), copy->getSubElement(0));
  EXPECT_EQ("new", copy->getSubElement(1)->getValue());

  // Insertion before an index and before an iterator; removal through either.
  Element::Pointer list = WithChildren(2);
  list->insertSubElement(Element::createElement("x", ""), Element::SubElementIndexType(1));
  // Insertion returns an iterator to the new element, which here is the last one.
  auto inserted = list->insertSubElement(Element::createElement("y", ""), list->getSubElementEnd());
  EXPECT_EQ("y", (*inserted)->getTag());
  std::string tags;
  for (auto it = list->getSubElementBegin(); it != list->getSubElementEnd(); ++it)
    tags += (*it)->getTag() + " ";
  EXPECT_EQ("c0 x c1 y ", tags);
  // Removal returns an iterator to the element after the removed one. The list is then x, c1, y,
  // so index 2 below removes y.
  auto next = list->removeSubElement(list->getSubElementBegin());
  EXPECT_EQ("x", (*next)->getTag());
  list->removeSubElement(Element::SubElementIndexType(2));
  EXPECT_EQ(2u, list->getSubElementsCount());
}

TEST(Element, AttributesAreOrderedByteWiseAndSetRecursively)
{
  Element::Pointer element = Element::New();
  // The result tells whether the attribute was there before: false at the first call, true at the
  // second.
  EXPECT_FALSE(element->setAttribute("a", "1", false));
  EXPECT_TRUE(element->setAttribute("a", "1", false));

  Element::Pointer parent = Element::New();
  Element::Pointer child = Element::New();
  parent->addSubElement(child);
  child->setAttribute("a", "1");
  // The recursive call sets the attribute on the parent as well, which did not have it. The result
  // is true because the child did.
  EXPECT_TRUE(parent->setAttribute("a", "2", true));
  EXPECT_EQ("2", parent->getAttribute("a"));
  EXPECT_EQ("2", child->getAttribute("a"));
  EXPECT_FALSE(parent->setAttribute("n", "v", true));

  EXPECT_FALSE(element->removeAttribute("x", false));
  EXPECT_TRUE(parent->removeAttribute("a", true));
  EXPECT_FALSE(child->attributeExists("a"));
  child->setAttribute("only", "below");
  // The parent itself has no such attribute; the result reports the removal in the child.
  EXPECT_TRUE(parent->removeAttribute("only", true));

  Element::Pointer ordered = Element::New();
  for (const char *name : {"b", "B", "a"})
    ordered->setAttribute(name, "v");
  // The order goes by character code, so the capital B comes before both small letters.
  EXPECT_EQ((std::vector<std::string>{"B", "a", "b"}), ordered->getAttributeNames());
  ordered->resetAttributes();
  EXPECT_TRUE(ordered->getAttributeNames().empty());
}

TEST(Element, ResetKeepsTheTagAndCloneOfTheObjectIdiomCopiesNothing)
{
  Element::Pointer element = WithChildren(2);
  element->setValue("v");
  element->setAttribute("a", "1");
  // Clears value, attributes and sub elements, but not the tag.
  element->reset();
  EXPECT_EQ("p", element->getTag());
  EXPECT_EQ("", element->getValue());
  EXPECT_TRUE(element->getAttributeNames().empty());
  EXPECT_EQ(0u, element->getSubElementsCount());

  Element::Pointer filled = WithChildren(1);
  filled->setValue("v");
  // Clone, the ITK method, gives a new empty element, without even the tag. To copy the content,
  // use clone with a small c.
  itk::LightObject::Pointer empty = filled->Clone();
  auto *emptyElement = dynamic_cast<Element *>(empty.GetPointer());
  ASSERT_NE(nullptr, emptyElement);
  EXPECT_EQ("", emptyElement->getTag());
  EXPECT_EQ("", emptyElement->getValue());
  EXPECT_EQ(0u, emptyElement->getSubElementsCount());
  EXPECT_STREQ("Element", emptyElement->GetNameOfClass());
}

TEST(Element, FindNextSubElementMatchesTagAndAttributeExactly)
{
  Element::Pointer parent = Element::New();
  // Near misses around the one full match at index 3: no attribute, another value, another case in
  // the tag, and a trailing blank.
  const struct
  {
    const char *tag;
    const char *attribute;
  } children[] = {{"Kernel", nullptr}, {"Kernel", "inverse"}, {"kernel", "direct"}, {"Kernel", "direct"}, {"Kernel", "direct "}};
  for (const auto &child : children)
  {
    Element::Pointer element = Element::createElement(child.tag, "");
    if (child.attribute)
      element->setAttribute("ID", child.attribute);
    parent->addSubElement(element);
  }
  // Taken only after the last sub element was added, since adding may invalidate iterators into
  // the list.
  const auto begin = parent->getSubElementBegin();
  const auto end = parent->getSubElementEnd();
  using orv::structuredData::findNextSubElement;
  // With an empty attribute name the tag alone decides. The search includes the element it starts
  // at, so to go on after a hit, start one past it.
  EXPECT_EQ(begin, findNextSubElement(begin, end, "Kernel", "", ""));
  EXPECT_EQ(begin + 1, findNextSubElement(begin + 1, end, "Kernel", "", ""));
  // The first child lacks the attribute, the third differs in case, the fifth has a blank more.
  EXPECT_EQ(begin + 3, findNextSubElement(begin, end, "Kernel", "ID", "direct"));
  // Only the value with the trailing blank is left in this range, so the search gives the end.
  EXPECT_EQ(end, findNextSubElement(begin + 4, end, "Kernel", "ID", "direct"));
  // An empty range gives its end, even though the element at that position would match.
  EXPECT_EQ(begin + 1, findNextSubElement(begin + 1, begin + 1, "Kernel", "", ""));

  // The search has to work with const iterators as well; here the small-letter tag at index 2 is
  // the match.
  const Element &constant = *parent;
  EXPECT_EQ(constant.getSubElementBegin() + 2,
            findNextSubElement(constant.getSubElementBegin(), constant.getSubElementEnd(), "kernel", "ID", "direct"));
}

TEST(Element, PrintsTagValueAttributesAndSubElementCount)
{
  Element::Pointer element = Element::createElement("Kernel", "");
  element->setAttribute("ID", "direct");
  element->addSubElement(Element::New());
  element->addSubElement(Element::New());
  std::ostringstream printed;
  printed << *element;
  const std::string text = printed.str();
  // ITK's Print hands PrintSelf the next indent: two blanks at indent 0, two more for attributes.
  const std::string expected = "  Tag: Kernel\n  Value: \n  Attributes: (1)\n    ID = 'direct'\n  Sub elements: (2)\n";
  // Guards the subtraction below: the sizes are unsigned, so a shorter text would wrap around to a
  // huge position.
  ASSERT_GE(text.size(), expected.size());
  // Only the tail is compared, because the part ITK prints before it varies from run to run.
  EXPECT_EQ(expected, text.substr(text.size() - expected.size()));
  EXPECT_NE(std::string::npos, text.find("Reference Count: "));
}

namespace
{
  // The smallest streamable object: its whole state is one string, carried as the value of an
  // element "S".
  class Streamable : public orv::structuredData::StreamingInterface
  {
  public:
    std::string value;

  protected:
    Element::Pointer streamToSDInternal() const override { return Element::createElement("S", value); }
    // Uses the element without a test for null, so the public method has to refuse null before it
    // gets here.
    void streamFromSDInternal(const Element *element) override { value = element->getValue(); }
  };
} // namespace

TEST(StreamingInterface, StreamsBothWaysAndRefusesNull)
{
  Streamable object;
  object.value = "v";
  Element::Pointer element = object.streamToStructuredData();
  EXPECT_EQ("S", element->getTag());
  // Changed between writing and reading, so that the value read back cannot be the one the object
  // already had.
  element->setValue("w");
  object.streamFromStructuredData(element);
  EXPECT_EQ("w", object.value);
  try
  {
    object.streamFromStructuredData(nullptr);
    ADD_FAILURE() << "no exception";
  }
  catch (const orv::core::ExceptionObject &e)
  {
    EXPECT_STREQ("orv::ExceptionObject", e.GetNameOfClass());
    EXPECT_EQ("Exception: Error. Cannot stream from StructuredData element. Passed element pointer is NULL.",
              std::string(e.GetDescription()));
  }
  // The refused call has not touched the object.
  EXPECT_EQ("w", object.value);
}
