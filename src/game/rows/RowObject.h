#pragma once
// Every object of a row: a numbered brick or one of the five pickups. Tells its kind,
// leaves its row cleanly and describes itself for the saved game. Main thread only.
#include "engine/scene/Component.h"
#include "game/progress/SaveData.h"

#include <cstdint>

namespace Zentrix::Scripts {

class Row;
class Brick;
class PlusBonus;
class Coin;
class HorizontalBonus;
class VerticalBonus;
class BounceBonus;

class RowObject : public engine::ComponentT<RowObject> {
  public:
    // Stored as these numbers in the saved game.
    enum class ObjectType : std::int32_t {
        BRICK = 0,
        PLUS = 1,
        COIN = 2,
        HORIZONTALBONUS = 3,
        VERTICALBONUS = 4,
        BOUNCEBONUS = 5,
        NONE = 6,
    };
    // The enumerator's name ("BRICK" ... "NONE"); "NONE" for a number outside 0..6.
    static const char* TypeName(ObjectType type);
    static const char* TypeName(std::int32_t type) { return TypeName(static_cast<ObjectType>(type)); }

    // The row that holds it, found before the first frame.
    engine::Ref<Row> parentRow;
    engine::Ref<Brick> brickComponent;
    engine::Ref<PlusBonus> plusComponent;
    engine::Ref<Coin> coinComponent;
    engine::Ref<HorizontalBonus> horizontalBonusComponent;
    engine::Ref<VerticalBonus> verticalBonusComponent;
    engine::Ref<BounceBonus> bounceBonusComponent;
    ObjectType objectType = ObjectType::NONE;
    // Set by a pickup that stays for the rest of the volley; its row removes it at its next move.
    bool hasToBeDestroyedAtNextRowMoveDown = false;

    // The kind the components on this object make it (also for a template, whose
    // OnCreate never runs): the last found of brick, +1, coin, row laser, column
    // laser, deflector; NONE without any.
    ObjectType DetectType() const;

    // Leaves parentRow's list and destroys the object (at the frame's destruction point).
    void DestroySelf();
    // hp and the double flag for a brick (0 and false otherwise), world x, kind.
    BlockSaveable GetSaveData() const;

    void OnCreate() override;
    void OnStart() override;
    void OnCloned(const engine::CloneMap& map) override;
};

} // namespace Zentrix::Scripts
